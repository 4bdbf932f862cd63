// magtool: makes, checks, packs and publishes issues of the disk magazine.
// Every subcommand reads and shows the magazine's files through the
// reader's own code on the project's PC; see `magtool SUBCOMMAND --help`.
#include <CLI/CLI.hpp>

#include <unistd.h>
#include <cstdio>
#include <iostream>

#include "tools/magtool/article.h"
#include "tools/magtool/check.h"
#include "tools/magtool/common.h"
#include "tools/magtool/export_html.h"
#include "tools/magtool/font.h"
#include "tools/magtool/issue_build.h"
#include "tools/magtool/machine_session.h"
#include "tools/magtool/music_render.h"
#include "tools/magtool/packer.h"
#include "tools/magtool/pcx.h"
#include "tools/magtool/png_io.h"
#include "tools/magtool/screen.h"

namespace {

using namespace magtool;

void Note(const std::string& line) {
  std::fprintf(stderr, "magtool: %s\n", line.c_str());
}

// Writes `bytes` to `path`, or to standard output for "-".
void Emit(const std::string& path, std::string_view bytes, const std::vector<fs::path>& inputs) {
  if (path == "-") {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (std::fflush(stdout) != 0) throw Error("cannot write standard output");
    return;
  }
  WriteFileAtomic(path, bytes, inputs);
}

std::string AsString(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// Seconds done of a long job, on one line of a terminal.
std::function<void(double)> SecondsProgress(double total, const std::string& what) {
  if (!::isatty(STDERR_FILENO)) return {};
  return [total, what](double done) {
    std::fprintf(stderr, "\rmagtool: %s %3.0f%%", what.c_str(), 100.0 * done / total);
    if (done >= total) std::fputc('\n', stderr);
  };
}

int RunCheck(const std::string& dir, bool json, const std::string& exe) {
  CheckOptions options;
  options.executable = exe;
  CheckReport report;
  try {
    report = CheckIssue(dir, options);
  } catch (const Error& e) {
    Note(e.what());
    return 2;
  }
  std::fputs((json ? FormatReportJson(report) : FormatReport(report)).c_str(), stdout);
  return report.clean() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "magtool: make, check, pack and publish an issue of the disk magazine.\n"
      "Files are read and shown exactly as magview reads and shows them.",
      "magtool"};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Help for every subcommand");
  int status = 0;

  // check
  auto* check = app.add_subcommand("check", "Report everything magview would hit in an issue");
  std::string checkDir, checkExe;
  bool checkJson = false;
  check->add_option("DIR", checkDir, "The issue's folder (the one that holds res2/)")->required();
  check->add_flag("--json", checkJson, "Findings as JSON, for tools");
  check->add_option("--exe", checkExe, "A packed magview: check the intro picture it carries");
  check->footer("Exit code: 0 clean, 1 problems found, 2 the folder cannot be read.");
  check->callback([&] { status = RunCheck(checkDir, checkJson, checkExe); });

  // article
  auto* article = app.add_subcommand("article", "Article files <-> UTF-8 sources with colour tags");
  article->require_subcommand(1);
  article->footer(
      "Source: line 1 the author, line 2 the title (each at most 20 characters), then one line "
      "per\n"
      "screen row. Tags: {fg:X} text colour 0-F, {bg:X} background 0-7, {byte:HH} a raw byte,\n"
      "{{ a brace, {page} alone on a line for a new page (23 rows). Colours hold across pages.");
  std::string articleIn, articleOut;
  auto* encode = article->add_subcommand("encode", "UTF-8 source -> code page 437 article file");
  encode->add_option("SOURCE", articleIn, "The UTF-8 source")->required()->check(CLI::ExistingFile);
  encode->add_option("-o,--output", articleOut, "The article file (- for standard output)")
      ->required();
  encode->callback([&] {
    Diagnostics d;
    const EncodedArticle a = EncodeArticle(ReadTextFile(articleIn), articleIn, d);
    d.Print();
    if (a.bytes.empty()) {
      status = 1;
      return;
    }
    Emit(articleOut, a.bytes, {articleIn});
    Note(articleOut + ": " + std::to_string(a.bodyLines) + " lines, " + std::to_string(a.pages) +
         (a.pages == 1 ? " page" : " pages"));
  });
  auto* decode = article->add_subcommand("decode", "Code page 437 article file -> UTF-8 source");
  decode->add_option("ARTICLE", articleIn, "The article file")
      ->required()
      ->check(CLI::ExistingFile);
  decode->add_option("-o,--output", articleOut, "The UTF-8 source (- for standard output)")
      ->required();
  decode->callback([&] {
    Diagnostics d;
    const std::string source = DecodeArticle(ReaderLines(ReadFile(articleIn)), articleIn, d);
    d.Print();
    Emit(articleOut, source, {articleIn});
  });

  // screen
  auto* screen = app.add_subcommand("screen", "Contents screen images: render, import, export");
  screen->require_subcommand(1);
  std::string screenIn, screenOut, screenColours, screenFont;
  auto* render =
      screen->add_subcommand("render", "A 4000-byte screen image as a PNG, as magview shows it");
  render->add_option("IMAGE", screenIn, "The screen image (kormali2.bin)")
      ->required()
      ->check(CLI::ExistingFile);
  render->add_option("-o,--output", screenOut, "The PNG")->required();
  render->add_option("--font", screenFont, "A font file (fe_8x16.fnt); default the VGA's own")
      ->check(CLI::ExistingFile);
  render->callback([&] {
    const Bytes font = screenFont.empty() ? Bytes() : ReadFile(screenFont);
    WritePicture(screenOut, RenderScreenFile(ReadFile(screenIn), font), {screenIn, screenFont});
  });
  auto* import = screen->add_subcommand(
      "import", "ANSI art (.ans) or UTF-8 text with a colour layer -> screen image");
  import->add_option("SOURCE", screenIn, "An .ans file, or a UTF-8 text of 25 lines")
      ->required()
      ->check(CLI::ExistingFile);
  import
      ->add_option("--colours", screenColours,
                   "With a text: 25 lines of 80 attributes as two hex digits each")
      ->check(CLI::ExistingFile);
  import->add_option("-o,--output", screenOut, "The 4000-byte screen image")->required();
  import->callback([&] {
    Diagnostics d;
  ScreenImage image;
  const bool ansi = Lower(fs::path(screenIn).extension().string()) == ".ans";
  if (ansi) {
    image = ImportAnsi(ReadTextFile(screenIn), screenIn, d);
  } else {
    if (screenColours.empty()) throw Error("a text screen needs its colour layer: --colours FILE");
    image =
        ImportText(ReadTextFile(screenIn), ReadTextFile(screenColours), screenIn, screenColours, d);
  }
  d.Print();
  if (d.HasErrors()) {
    status = 1;
    return;
  }
  WriteFileAtomic(screenOut, Bytes(image.begin(), image.end()), {screenIn, screenColours});
});
auto* exportScreen =
    screen->add_subcommand("export", "Screen image -> ANSI art, or UTF-8 text and a colour layer");
exportScreen->add_option("IMAGE", screenIn, "The screen image")
    ->required()
    ->check(CLI::ExistingFile);
exportScreen->add_option("-o,--output", screenOut, "OUT.ans for ANSI art, else the UTF-8 text")
    ->required();
exportScreen->add_option("--colours", screenColours, "With a text: where the colour layer goes");
exportScreen->callback([&] {
  const Bytes raw = ReadFile(screenIn);
  if (raw.size() < kScreenBytes)
    throw Error(screenIn + ": " + std::to_string(raw.size()) + " bytes; a screen has 4000");
  if (raw.size() > kScreenBytes)
    Note(screenIn + ": bytes after the first 4000 are not part of the screen");
  ScreenImage image;
  std::copy_n(raw.begin(), kScreenBytes, image.begin());
  if (Lower(fs::path(screenOut).extension().string()) == ".ans") {
    Diagnostics d;
    const std::string ans = ExportAnsi(image, d);
    d.Print();
    Emit(screenOut, ans, {screenIn});
    return;
  }
  if (screenColours.empty())
    throw Error("a text export needs a place for its colour layer: --colours FILE");
  const ScreenText text = ExportText(image);
  Emit(screenOut, text.text, {screenIn});
  WriteFileAtomic(screenColours, text.colours, {screenIn, screenOut});
});

// pcx
auto* pcx = app.add_subcommand("pcx", "The intro picture: PNG <-> 320x200 256-colour PCX");
pcx->require_subcommand(1);
std::string pcxIn, pcxOut, pcxFit = "auto", pcxBackground = "000000", pcxPreview;
bool pcxDither = false;
int pcxScale = 1;
auto* fromPng = pcx->add_subcommand("from-png", "Any PNG -> the intro PCX");
fromPng->add_option("PNG", pcxIn, "The picture")->required()->check(CLI::ExistingFile);
fromPng->add_option("-o,--output", pcxOut, "The PCX file")->required();
fromPng->add_flag("--dither", pcxDither, "Dither when colours have to be reduced (larger files)");
fromPng
    ->add_option(
        "--fit", pcxFit,
        "auto (320x200 as it is, else contain), contain (all of it on the 4:3 screen), cover "
        "(fill it), stretch")
    ->check(CLI::IsMember({"auto", "contain", "cover", "stretch"}));
fromPng->add_option("--background", pcxBackground,
                    "RRGGBB under transparency and in bars (default 000000)");
fromPng->add_option("--preview", pcxPreview, "Also a PNG of the result as the reader shows it");
fromPng->footer(
    "A palette PNG of 320x200 keeps its colour numbers; a picture of at most 256 colours keeps "
    "its\n"
    "colours; any other is fitted to the 4:3 screen and reduced with libimagequant.");
fromPng->callback([&] {
  PcxOptions options;
  options.dither = pcxDither;
  options.fit = pcxFit == "contain"   ? Fit::kContain
                : pcxFit == "cover"   ? Fit::kCover
                : pcxFit == "stretch" ? Fit::kStretch
                                      : Fit::kAuto;
  if (pcxBackground.size() != 6 ||
      pcxBackground.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw Error("--background takes six hex digits, RRGGBB");
  const unsigned long rgb = std::stoul(pcxBackground, nullptr, 16);
  options.background = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb)};
  const PngPicture png = ReadPng(pcxIn);
  const ConvertedPicture picture = ConvertToPicture(png, options);
  const PcxFile file = EncodePcx(picture.picture);
  WriteFileAtomic(pcxOut, file.bytes, {pcxIn});
  Note(pcxOut + ": " + std::to_string(picture.colours) + " colours" +
       (picture.quantised ? " (reduced)" : "") + ", " + std::to_string(file.pixelDataSize) +
       " bytes of coded pixels");
  if (file.pixelDataSize > 65535)
    Note(
        "over 65535 bytes of coded pixels: this reader shows them all, the original program lost "
        "the "
        "rows after the first 65535 bytes (try without --dither)");
  if (!pcxPreview.empty())
    WritePicture(pcxPreview, LoadPcxAsReader(file.bytes).image, {pcxIn, pcxOut});
});
auto* toPng = pcx->add_subcommand("to-png", "A PCX through the reader's picture loader -> PNG");
toPng->add_option("PCX", pcxIn, "The picture")->required()->check(CLI::ExistingFile);
toPng->add_option("-o,--output", pcxOut, "The PNG (320x200 times the scale)")->required();
toPng->add_option("--scale", pcxScale, "Whole enlargement factor")->check(CLI::Range(1, 8));
bool pcxIndexed = false;
toPng->add_flag(
    "--indexed", pcxIndexed,
    "A palette PNG with the picture's own colour numbers and palette, to edit and convert back "
    "unchanged");
toPng->callback([&] {
  const Bytes bytes = ReadFile(pcxIn);
  const LoadedPicture loaded = LoadPcxAsReader(bytes);
  if (loaded.pixelsDecoded < kPictureWidth * kPictureHeight)
    Note(pcxIn + ": the data ends after " + std::to_string(loaded.pixelsDecoded) +
         " pixels; the rest is black");
  if (pcxIndexed) {
    if (pcxScale != 1) throw Error("--indexed keeps the picture's own size: no --scale");
    WriteIndexedPng(pcxOut, IndexedFromLoaded(loaded, bytes), {pcxIn});
    return;
  }
  WritePicture(pcxOut, pcxScale == 1 ? loaded.image : Scale(loaded.image, pcxScale, pcxScale),
               {pcxIn});
});

// font
auto* font =
    app.add_subcommand("font", "Console fonts -> the magazine's 4096-byte font; specimens");
font->require_subcommand(1);
std::string fontIn, fontOut, fontFunction = "platform::BuiltInFont8x16",
                             fontInclude = "platform/video_bios.h";
std::vector<std::string> fontFallbacks, fontNotes;
bool fontCpp = false, fontQuiet = false;
auto* convert =
    font->add_subcommand("convert", "PSF 1/2 (Unicode table) or BDF, 8x16 -> code page 437 font");
convert->add_option("FONT", fontIn, "The font (.psf, .psf.gz, .bdf)")
    ->required()
    ->check(CLI::ExistingFile);
convert->add_option("-o,--output", fontOut, "The 4096-byte font file (- for standard output)")
    ->required();
convert
    ->add_option("--fallback", fontFallbacks,
                 "Take characters FONT lacks from this font (repeatable)")
    ->check(CLI::ExistingFile);
convert->add_flag("--cpp", fontCpp, "Write C++ source that defines the font instead");
convert->add_option("--function", fontFunction, "With --cpp: the function it defines");
convert->add_option("--include", fontInclude, "With --cpp: the header that declares it");
convert->add_option("--note", fontNotes, "With --cpp: a comment line at the top (repeatable)");
convert->add_flag("-q,--quiet", fontQuiet, "Only the summary, not every substitution");
convert->callback([&] {
  std::vector<ConsoleFont> fonts{
      ParseConsoleFont(ReadFile(fontIn), fs::path(fontIn).filename().string())};
  std::vector<fs::path> inputs{fontIn};
  for (const std::string& f : fontFallbacks) {
    fonts.push_back(ParseConsoleFont(ReadFile(f), fs::path(f).filename().string()));
    inputs.emplace_back(f);
  }
  const FontConversion result = ConvertToCodePage437(fonts);
  if (!fontQuiet)
    for (const std::string& n : result.notes) Note(n);
  Note(fonts[0].name + ": " + std::to_string(fonts[0].glyphs.size()) + " glyphs, " +
       std::to_string(result.found) + " of 255 characters found, " +
       std::to_string(result.substituted) + " substituted, " + std::to_string(result.blank) +
       " left blank");
  Emit(fontOut,
       fontCpp ? FontAsCppSource(result.font, fontFunction, fontInclude, fontNotes)
               : AsString(result.font),
       inputs);
});
auto* specimen =
    font->add_subcommand("specimen", "A PNG of a font: all 256 glyphs and sample text");
specimen->add_option("FONT", fontIn, "A font file (.fnt) or a console font")
    ->required()
    ->check(CLI::ExistingFile);
specimen->add_option("-o,--output", fontOut, "The PNG")->required();
specimen->callback([&] {
  Bytes bytes = ReadFile(fontIn);
  const std::string name = fs::path(fontIn).filename().string();
  if (Lower(fs::path(fontIn).extension().string()) != ".fnt") {
    bytes = ConvertToCodePage437({ParseConsoleFont(bytes, name)}).font;
  }
  WritePicture(fontOut, FontSpecimen(bytes, name), {fontIn});
});

// pack, list, unpack
auto* pack = app.add_subcommand("pack", "Append files to the reader with the packer's trailer");
std::string packExe, packOut, packProgram;
std::vector<std::string> packFiles;
pack->add_option("EXE", packExe, "The reader (magview)")->required()->check(CLI::ExistingFile);
pack->add_option("FILE", packFiles, "Files to append, in order; picture 1 first (at most 25)")
    ->required()
    ->check(CLI::ExistingFile);
pack->add_option("-o,--output", packOut, "The packed program")->required();
pack->footer("A packed magview takes its intro picture from packed file 1 instead of res2/.");
pack->callback([&] {
  std::vector<Bytes> files;
  std::vector<fs::path> inputs{packExe};
  for (const std::string& f : packFiles) {
    files.push_back(ReadFile(f));
    inputs.emplace_back(f);
  }
  const Bytes packed = Pack(packExe, files);
  WriteFileAtomic(packOut, packed, inputs, packExe);
  Note(packOut + ": " + std::to_string(files.size()) + " file" + (files.size() == 1 ? "" : "s") +
       " packed, " + std::to_string(packed.size()) + " bytes");
});
auto* list = app.add_subcommand("list", "Show the packed-file table of a program");
list->add_option("EXE", packExe, "The program")->required()->check(CLI::ExistingFile);
list->callback([&] {
  const PackedTable table = ReadPackedTable(packExe);
  if (!table.packed) {
    std::printf("%s: no packed files (no trailer)\n", packExe.c_str());
    return;
  }
  std::printf("%s: program %u bytes, %zu packed file%s, trailer at %u (packer byte %u)\n",
              packExe.c_str(), table.programSize, table.files.size(),
              table.files.size() == 1 ? "" : "s", table.trailerStart, table.packerByte);
  std::printf("  #   offset      size\n");
  for (const PackedEntry& e : table.files)
    std::printf(" %2d %8u %9u\n", e.number, e.offset, e.size);
  for (const std::string& p : table.problems) Note(p);
  if (!table.problems.empty()) status = 1;
});
auto* unpack = app.add_subcommand("unpack", "Take the packed files out of a program");
std::string unpackDir;
unpack->add_option("EXE", packExe, "The packed program")->required()->check(CLI::ExistingFile);
unpack->add_option("-o,--output", unpackDir, "The folder for the files (01.pcx, 02.bin, ...)")
    ->required();
unpack->add_option("--program", packProgram,
                   "Also write the program without its packed files here");
unpack->callback([&] {
  const PackedTable table = ReadPackedTable(packExe);
  if (!table.packed) throw Error(packExe + ": no packed files (no trailer)");
  const Bytes exe = ReadFile(packExe);
  std::error_code ec;
  fs::create_directories(unpackDir, ec);
  if (ec) throw Error(unpackDir + ": cannot be made (" + ec.message() + ")");
  for (const PackedEntry& e : table.files) {
    const Bytes file(exe.begin() + e.offset, exe.begin() + e.offset + e.size);
    const fs::path out = fs::path(unpackDir) / UnpackedName(e.number, file);
    WriteFileAtomic(out, file, {packExe});
    Note(out.string() + ": " + std::to_string(e.size) + " bytes");
  }
  if (!packProgram.empty())
    WriteFileAtomic(packProgram, Bytes(exe.begin(), exe.begin() + table.programSize), {packExe},
                    packExe);
});

// music
auto* music = app.add_subcommand("music", "Music modules, played by the project's player");
music->require_subcommand(1);
std::string musicIn, musicOut;
double musicSeconds = 60;
bool musicFade = false;
auto* musicRender = music->add_subcommand("render", "An HSC module -> WAV, as magview plays it");
musicRender->add_option("MODULE", musicIn, "The module (.hsc)")
    ->required()
    ->check(CLI::ExistingFile);
musicRender->add_option("OUT", musicOut, "The WAV file (16-bit mono at the chip's rate)")
    ->required();
musicRender->add_option("--seconds", musicSeconds, "How long (default 60)")
    ->check(CLI::Range(0.1, 3600.0));
musicRender->add_flag("--fade", musicFade, "End with the reader's fade-out (3.5 s)");
musicRender->callback([&] {
  MusicRenderOptions options;
  options.seconds = musicSeconds;
  options.fadeOut = musicFade;
  options.progress = SecondsProgress(musicSeconds, "rendering");
  const MusicRenderResult result = RenderMusic(ReadFile(musicIn), musicOut, options, {musicIn});
  if (!result.loaded)
    throw Error(musicIn + ": the reader does not load it (no module or over 65535 bytes)");
  Note(musicOut + ": " + std::to_string(result.samples) + " samples" +
       (result.silent ? ", all silent" : ""));
  if (result.silent) status = 1;
});

// export
auto* exporter = app.add_subcommand("export", "Publish an issue");
exporter->require_subcommand(1);
std::string exportIn, exportOut, exportExe;
double exportMusic = 120;
auto* html = exporter->add_subcommand("html", "The whole issue as a static web site");
html->add_option("DIR", exportIn, "The issue's folder")->required()->check(CLI::ExistingDirectory);
html->add_option("OUT", exportOut,
                 "The site's folder (made, or replaced when it holds an earlier export)")
    ->required();
html->add_option("--music-seconds", exportMusic,
                 "Seconds of music to render (0: none; default 120)")
    ->check(CLI::Range(0.0, 3600.0));
html->add_option("--exe", exportExe, "A packed magview to take the intro picture from")
    ->check(CLI::ExistingFile);
html->footer(
    "Open OUT/index.html in a browser: arrows, Enter and Esc as in the reader, or the mouse.");
html->callback([&] {
  ExportOptions options;
  options.executable = exportExe;
  options.musicSeconds = exportMusic;
  options.progress = [](const std::string& s) { Note(s); };
  const ExportResult r = ExportHtml(exportIn, exportOut, options);
  auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  Note(exportOut + ": " + count(r.articles, "article", "articles") + ", " +
       count(r.pages, "page", "pages") + ", " + count(r.screens, "screen", "screens") +
       (r.music ? ", music" : ", no music"));
});

// build, new
auto* build =
    app.add_subcommand("build", "Make an issue from its sources (UTF-8 index and articles, ...)");
std::string buildSrc, buildOut;
build->add_option("SOURCES", buildSrc, "The sources' folder")
    ->required()
    ->check(CLI::ExistingDirectory);
build->add_option("OUT", buildOut, "The issue's folder (res2/ is written there)")->required();
build->add_flag("--dither", pcxDither, "Dither the intro picture when its colours are reduced");
build->footer(
    "SOURCES holds kormalin.ini (UTF-8), articles/NAME.txt for each article it lists, the "
    "contents\n"
    "screen (contents.txt + contents.colours, contents.ans or kormali2.bin), the intro picture as\n"
    "NAME.png or NAME.pcx, and optionally fe_8x16.psf/.bdf/.fnt and the music module.\n"
    "The built issue is then checked as `magtool check` does.");
build->callback([&] {
  BuildOptions options;
  options.picture.dither = pcxDither;
  options.say = [](const std::string& s) { Note(s); };
  Diagnostics d;
  const bool built = BuildIssue(buildSrc, buildOut, options, d);
  d.Print();
  if (!built) {
    status = 1;
    return;
  }
  const CheckReport report = CheckIssue(buildOut);
  std::fputs(FormatReport(report).c_str(), stdout);
  if (!report.clean()) status = 1;
});
auto* fresh = app.add_subcommand("new", "A new issue from a template, ready for magview");
std::string newDir, newName = "MI REVISTA";
fresh->add_option("DIR", newDir, "A folder that does not exist yet (or is empty)")->required();
fresh->add_option("--name", newName, "The magazine's name for the banner and the picture");
fresh->callback([&] {
  NewIssue(newDir, newName);
  Note(newDir + ": ready; magview -C " + newDir + " shows it. Edit " + newDir +
       "/src and run: magtool build " + newDir + "/src " + newDir);
});

try {
  app.parse(argc, argv);
} catch (const CLI::CallForHelp& e) {
  return app.exit(e);
} catch (const CLI::CallForAllHelp& e) {
  return app.exit(e);
} catch (const CLI::ParseError& e) {
  app.exit(e);
  return 2;
} catch (const Error& e) {
  Note(e.what());
  return 1;
} catch (const std::exception& e) {
  Note(std::string("unexpected failure: ") + e.what());
  return 1;
}
return status;
}
