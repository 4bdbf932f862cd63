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

void AddScreenCommand(Command& app, int& status) {
  Command screen = app.Subcommand("screen", "Contents screen images: render, import, export");
  screen.RequireSubcommand();

  auto r = std::make_shared<ScreenArguments>();
  Command render =
      screen.Subcommand("render", "A 4000-byte screen image as a PNG, as magview shows it");
  render.Option("IMAGE", r->in, "The screen image (kormali2.bin)").Required().ExistingFile();
  render.Option("-o,--output", r->out, "The PNG").Required();
  render.Option("--font", r->font, "A font file (fe_8x16.fnt); default the VGA's own")
      .ExistingFile();
  render.Run([r, &status] { status = Render(*r); });

  auto i = std::make_shared<ScreenArguments>();
  Command importer = screen.Subcommand(
      "import", "ANSI art (.ans) or UTF-8 text with a colour layer -> screen image");
  importer.Option("SOURCE", i->in, "An .ans file, or a UTF-8 text of 25 lines")
      .Required()
      .ExistingFile();
  importer
      .Option("--colours", i->colours,
              "With a text: 25 lines of 80 attributes as two hex digits each")
      .ExistingFile();
  importer.Option("-o,--output", i->out, "The 4000-byte screen image").Required();
  importer.Run([i, &status] { status = Import(*i); });

  auto e = std::make_shared<ScreenArguments>();
  Command exporter =
      screen.Subcommand("export", "Screen image -> ANSI art, or UTF-8 text and a colour layer");
  exporter.Option("IMAGE", e->in, "The screen image").Required().ExistingFile();
  exporter.Option("-o,--output", e->out, "OUT.ans for ANSI art, else the UTF-8 text").Required();
  exporter.Option("--colours", e->colours, "With a text: where the colour layer goes");
  exporter.Option("--title", e->title,
                  "With ANSI art: the title of its SAUCE record (default: IMAGE's name)");
  exporter.Option("--author", e->author, "With ANSI art: the author of its SAUCE record");
  exporter.Footer(
      "ANSI art ends with a SAUCE record: the title, the author, the date, 80 columns and 25\n"
      "rows, the IBM VGA font in 9-dot cells on a 4:3 screen, blinking attribute bit 7.");
  exporter.Run([e, &status] { status = Export(*e); });
}

}  // namespace magtool
