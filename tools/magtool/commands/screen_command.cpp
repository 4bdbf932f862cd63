// SPDX-License-Identifier: GPL-3.0-or-later
// magtool screen render IMAGE -o PNG / screen import SOURCE -o IMAGE /
// screen export IMAGE -o OUT
#include <algorithm>
#include <memory>

#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/formats/article.h"
#include "tools/magtool/formats/png_io.h"
#include "tools/magtool/formats/sauce.h"
#include "tools/magtool/formats/screen.h"

namespace magtool {

namespace {

struct ScreenArguments {
  std::string in, out, colours, font;
  std::string title, author;  // export to ANSI: its SAUCE record
};

// A SAUCE field from UTF-8 text: code page 437, within the field's size.
std::string SauceField(const std::string& text, const char* option, std::size_t size) {
  Diagnostics d;
  const std::string cp437 = PlainLineToCp437(text, option, 0, d);
  d.Print();
  if (d.HasErrors()) throw Error(std::string(option) + " cannot be written in code page 437");
  if (cp437.size() > size) {
    throw Error(std::string(option) + " has " + std::to_string(cp437.size()) +
                " characters; a SAUCE record holds " + std::to_string(size));
  }
  return cp437;
}

bool IsAnsiArt(const std::string& path) {
  return Lower(fs::path(path).extension().string()) == ".ans";
}

int Render(const ScreenArguments& a) {
  const Bytes font = a.font.empty() ? Bytes() : ReadFile(a.font);
  WritePicture(a.out, RenderScreenFile(ReadFile(a.in), font), {a.in, a.font});
  return 0;
}

int Import(const ScreenArguments& a) {
  Diagnostics d;
  ScreenImage image;
  if (IsAnsiArt(a.in)) {
    image = ImportAnsi(ReadTextFile(a.in), a.in, d);
  } else {
    if (a.colours.empty()) throw Error("a text screen needs its colour layer: --colours FILE");
    image = ImportText(ReadTextFile(a.in), ReadTextFile(a.colours), a.in, a.colours, d);
  }
  d.Print();
  if (d.HasErrors()) return 1;
  WriteFileAtomic(a.out, Bytes(image.begin(), image.end()), {a.in, a.colours});
  return 0;
}

int Export(const ScreenArguments& a) {
  const Bytes raw = ReadFile(a.in);
  if (raw.size() < kScreenBytes)
    throw Error(a.in + ": " + std::to_string(raw.size()) + " bytes; a screen has 4000");
  if (raw.size() > kScreenBytes)
    Note(a.in + ": bytes after the first 4000 are not part of the screen");
  ScreenImage image;
  std::copy_n(raw.begin(), kScreenBytes, image.begin());
  if (IsAnsiArt(a.out)) {
    Diagnostics d;
    std::string ans = ExportAnsi(image, d);
    d.Print();
    SauceInfo sauce;
    sauce.title = SauceField(a.title.empty() ? fs::path(a.in).stem().string() : a.title, "--title",
                             kSauceTitleLength);
    sauce.author = SauceField(a.author, "--author", kSauceNameLength);
    sauce.date = SauceDate();
    ans += SauceTrailer(sauce, ans.size());
    Emit(a.out, ans, {a.in});
    return 0;
  }
  if (a.colours.empty())
    throw Error("a text export needs a place for its colour layer: --colours FILE");
  const ScreenText text = ExportText(image);
  Emit(a.out, text.text, {a.in});
  WriteFileAtomic(a.colours, text.colours, {a.in, a.out});
  return 0;
}

}  // namespace

void AddScreenCommand(CLI::App& app, int& status) {
  auto* screen = app.add_subcommand("screen", "Contents screen images: render, import, export");
  screen->require_subcommand(1);

  auto r = std::make_shared<ScreenArguments>();
  auto* render =
      screen->add_subcommand("render", "A 4000-byte screen image as a PNG, as magview shows it");
  render->add_option("IMAGE", r->in, "The screen image (kormali2.bin)")
      ->required()
      ->check(CLI::ExistingFile);
  render->add_option("-o,--output", r->out, "The PNG")->required();
  render->add_option("--font", r->font, "A font file (fe_8x16.fnt); default the VGA's own")
      ->check(CLI::ExistingFile);
  render->callback([r, &status] { status = Render(*r); });

  auto i = std::make_shared<ScreenArguments>();
  auto* import = screen->add_subcommand(
      "import", "ANSI art (.ans) or UTF-8 text with a colour layer -> screen image");
  import->add_option("SOURCE", i->in, "An .ans file, or a UTF-8 text of 25 lines")
      ->required()
      ->check(CLI::ExistingFile);
  import
      ->add_option("--colours", i->colours,
                   "With a text: 25 lines of 80 attributes as two hex digits each")
      ->check(CLI::ExistingFile);
  import->add_option("-o,--output", i->out, "The 4000-byte screen image")->required();
  import->callback([i, &status] { status = Import(*i);
});

auto e = std::make_shared<ScreenArguments>();
auto* exporter =
    screen->add_subcommand("export", "Screen image -> ANSI art, or UTF-8 text and a colour layer");
exporter->add_option("IMAGE", e->in, "The screen image")->required()->check(CLI::ExistingFile);
exporter->add_option("-o,--output", e->out, "OUT.ans for ANSI art, else the UTF-8 text")
    ->required();
exporter->add_option("--colours", e->colours, "With a text: where the colour layer goes");
exporter->add_option("--title", e->title,
                     "With ANSI art: the title of its SAUCE record (default: IMAGE's name)");
exporter->add_option("--author", e->author, "With ANSI art: the author of its SAUCE record");
exporter->footer(
    "ANSI art ends with a SAUCE record: the title, the author, the date, 80 columns and 25\n"
    "rows, the IBM VGA font in 9-dot cells on a 4:3 screen, blinking attribute bit 7.");
exporter->callback([e, &status] { status = Export(*e); });
}  // namespace magtool

}  // namespace magtool
