// SPDX-License-Identifier: GPL-3.0-or-later
// magtool font convert FONT -o FNT / font specimen FONT -o PNG
#include <memory>

#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/formats/font.h"
#include "tools/magtool/formats/png_io.h"
#include "tools/magtool/formats/screen.h"

namespace magtool {

namespace {

struct ConvertArguments {
  std::string in, out, function = "platform::BuiltInFont8x16", include = "platform/video_bios.h";
  std::vector<std::string> fallbacks, notes;
  bool cpp = false, quiet = false;
};

struct SpecimenArguments {
  std::string in, out;
};

ConsoleFont ReadConsoleFont(const std::string& path) {
  return ParseConsoleFont(ReadFile(path), fs::path(path).filename().string());
}

int Convert(const ConvertArguments& a) {
  std::vector<ConsoleFont> fonts{ReadConsoleFont(a.in)};
  std::vector<fs::path> inputs{a.in};
  for (const std::string& f : a.fallbacks) {
    fonts.push_back(ParseFallbackFont(ReadFile(f), fs::path(f).filename().string()));
    inputs.emplace_back(f);
  }
  const FontConversion result = ConvertToCodePage437(fonts);
  if (!a.quiet)
    for (const std::string& n : result.notes) Note(n);
  Note(fonts[0].name + ": " + std::to_string(fonts[0].glyphs.size()) + " glyphs, " +
       std::to_string(result.found) + " of 255 characters found, " +
       std::to_string(result.substituted) + " substituted, " + std::to_string(result.blank) +
       " left blank");
  Emit(a.out,
       a.cpp ? FontAsCppSource(result.font, a.function, a.include, a.notes) : AsString(result.font),
       inputs);
  return 0;
}

// A .fnt file as it is; any other font converted first.
int Specimen(const SpecimenArguments& a) {
  Bytes bytes = ReadFile(a.in);
  const std::string name = fs::path(a.in).filename().string();
  if (Lower(fs::path(a.in).extension().string()) != ".fnt")
    bytes = ConvertToCodePage437({ParseConsoleFont(bytes, name)}).font;
  WritePicture(a.out, FontSpecimen(bytes, name), {a.in});
  return 0;
}

}  // namespace

void AddFontCommand(Command& app, int& status) {
  Command font =
      app.Subcommand("font", "Console fonts -> the magazine's 4096-byte font; specimens");
  font.RequireSubcommand();

  auto c = std::make_shared<ConvertArguments>();
  Command convert =
      font.Subcommand("convert", "PSF 1/2 (Unicode table) or BDF, 8x16 -> code page 437 font");
  convert.Option("FONT", c->in, "The font (.psf, .psf.gz, .bdf)").Required().ExistingFile();
  convert.Option("-o,--output", c->out, "The 4096-byte font file (- for standard output)")
      .Required();
  convert
      .Option("--fallback", c->fallbacks,
              "Take characters FONT lacks from this font (repeatable): a PSF, a BDF or a "
              "4096-byte magazine font")
      .ExistingFile();
  convert.Flag("--cpp", c->cpp, "Write C++ source that defines the font instead");
  convert.Option("--function", c->function, "With --cpp: the function it defines");
  convert.Option("--include", c->include, "With --cpp: the header that declares it");
  convert.Option("--note", c->notes, "With --cpp: a comment line at the top (repeatable)");
  convert.Flag("-q,--quiet", c->quiet, "Only the summary, not every substitution");
  convert.Run([c, &status] { status = Convert(*c); });

  auto s = std::make_shared<SpecimenArguments>();
  Command specimen = font.Subcommand("specimen", "A PNG of a font: all 256 glyphs and sample text");
  specimen.Option("FONT", s->in, "A font file (.fnt) or a console font").Required().ExistingFile();
  specimen.Option("-o,--output", s->out, "The PNG").Required();
  specimen.Run([s, &status] { status = Specimen(*s); });
}

}  // namespace magtool
