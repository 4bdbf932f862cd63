// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/jobs/issue_build.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "platform/cp437.h"
#include "platform/video_bios.h"
#include "reader/magazine_files.h"
#include "reader/magazine_index.h"
#include "tools/magtool/base/machine_session.h"
#include "tools/magtool/base/output_folder.h"
#include "tools/magtool/formats/article.h"
#include "tools/magtool/formats/font.h"
#include "tools/magtool/formats/png_io.h"
#include "tools/magtool/formats/screen.h"

namespace magtool {

namespace {

// The files of res2/ that the sources make, named as the reader opens them.
const std::string kIndexFile(reader::IndexFileName);
const std::string kScreenFile(reader::ScreenFileName);
const std::string kFontFile(reader::FontFileName);

// The entry of `dir` named `name`, letter case aside (the exact name first).
std::optional<fs::path> FindIgnoringCase(const fs::path& dir, const std::string& name) {
  // An error code is used in place of exceptions, so a folder that does not exist gives an empty
  // iterator and the answer is nullopt, the same as for a name that is not there.
  std::error_code ec;
  // The exact name has to be tried first: where a folder holds both intro.png and INTRO.PNG, the
  // loop below takes whichever the directory lists first, an order the file system does not
  // promise.
  if (fs::is_regular_file(dir / name, ec)) return dir / name;
  const std::string wanted = Lower(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (Lower(it->path().filename().string()) == wanted && it->is_regular_file()) return it->path();
  }
  return std::nullopt;
}

std::string Stem(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// One finished file, held in memory until WriteOutputs. Because the Make and Encode steps only add
// to this list, an error found late in the build still leaves the output folder as it was.
struct Output {
  std::string name;  // in res2/
  Bytes bytes;
};

// Counts characters, not UTF-8 bytes, so an accented letter is one. EDITOR.TXT passes (dot at 6,
// 10 - 6 - 1 = 3 after it), EDITORIAL.TXT fails (dot at 9), and a second dot fails at any length.
// Only lengths and dots are tested, not which characters are used.
bool IsDos83(const std::u32string& name) {
  const std::size_t dot = name.find(U'.');
  if (dot == std::u32string::npos) return !name.empty() && name.size() <= 8;
  return dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3 &&
         name.find(U'.', dot + 1) == std::u32string::npos;
}

// The file names the index lists (the intro picture, the music, each
// article), checked against DOS's 8.3 rule before the reader reads them: a
// name over 12 characters is cut by the reader, and would no longer name its
// source, so it is an error that names both the index line and the source.
void CheckDosNames(const std::vector<std::string>& lines, const fs::path& source,
                   Diagnostics& found) {
  using namespace std::string_literals;
  // Takes off spaces only; a tab stays part of the name.
  auto blanks_off = [](std::string text) {
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  // Takes `n` from zero and reports it as line n + 1. `source_dir` is relative to the source
  // folder, and null means that no source is looked for, so the message names the index line
  // alone.
  auto check = [&](const std::string& name, std::size_t n, const char* source_dir) {
    std::u32string chars;                  // one character of the code page for each
    if (!DecodeUtf8(name, chars)) return;  // said where the line is encoded
    if (chars.empty() || IsDos83(chars)) return;
    // CheckNamesStayInside reports these, and a second finding here would double the message:
    // ../../X.TXT has 11 characters and several dots, so it would also earn the 8.3 warning below.
    if (!DataNameProblem(name).empty()) return;  // refused below for leaving the folder
    std::string from;
    if (source_dir) {
      // The intro picture lies in the source folder itself, so its message reads "from intro.png"
      // and not "from ./intro.png".
      const std::string prefix = source_dir == std::string_view(".") ? "" : source_dir + "/"s;
      // The listed name comes first, then the forms its source may have: .txt for an article, .png
      // for the picture. The first one found is quoted as it is spelt on disk.
      for (const std::string& candidate : {name, Stem(name) + ".txt", Stem(name) + ".png"}) {
        if (auto path = FindIgnoringCase(source / source_dir, candidate)) {
          from = prefix + path->filename().string();
          break;
        }
      }
    }
    const std::string rule =
        "DOS names a file with at most 8 characters, a dot and at most 3 more (8.3)";
    const int line = static_cast<int>(n) + 1;
    // Length decides the severity. EDITORIAL_LARGO.TXT has 19 characters against the reader's 12,
    // so the reader would open EDITORIAL_LA: an error. LONGNAME1.TX has exactly 12 and breaks only
    // the 8.3 rule (9 before the dot), so it is a warning and the build goes on.
    if (chars.size() > reader::FileNameLength) {
      std::string kept;
      // Adding whole characters, not slicing `name` by bytes, keeps the cut from falling inside a
      // multi-byte letter.
      for (std::size_t i = 0; i < reader::FileNameLength; ++i) AppendUtf8(kept, chars[i]);
      found.Error(kIndexFile, line, 0,
                  "the file name " + name + (from.empty() ? "" : " (from " + from + ")") + " has " +
                      std::to_string(chars.size()) + " characters: " + rule +
                      ", and the reader keeps " + std::to_string(reader::FileNameLength) +
                      ", so it would open " + kept);
    } else {
      found.Warning(kIndexFile, line, 0,
                    "the file name " + name + " is not an 8.3 name: " + rule +
                        "; this reader opens it, DOS would not");
    }
  };
  // The walk has two states. Outside the list only the keywords matter, and inside it each line up
  // to the end mark is an article, so a keyword there is taken as an item.
  bool in_list = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (in_list) {
      const std::string item = blanks_off(line);
      // The end mark is compared with its blanks off, while the start mark and the two keywords
      // below must be the entire line.
      if (item == reader::ArticleListEnd) {
        in_list = false;
      } else {
        // The name is what follows the first "<": "Editorial <EDITOR.TXT" gives EDITOR.TXT.
        // Without a "<" the whole item is taken as the name.
        const std::size_t lt = item.find('<');
        check(blanks_off(lt == std::string::npos ? item : item.substr(lt + 1)), n, "articles");
      }
    } else if (line == reader::ArticleListStart) {
      in_list = true;
    } else if ((line == reader::IntroPictureKeyword || line == reader::MusicModuleKeyword) &&
               n + 1 < lines.size()) {
      // The value stands on the line after its keyword. Stepping onto it makes the finding carry
      // the value's own line number and keeps the loop from reading it as a keyword; the bound
      // tested above covers a keyword on the last line.
      ++n;
      // `line` still refers to the keyword, since the reference was bound before `n` moved. The
      // music passes null because its module is copied under its own name, with no other source
      // form to quote.
      check(lines[n], n, line == reader::IntroPictureKeyword ? "." : nullptr);
    }
  }
}

// One build of res2/: where it reads, what it has read and made, what it
// found wrong.
struct Build {
  // The first three members are references to BuildIssue's arguments, so a Build must not outlive
  // that call.
  const fs::path& source;
  const fs::path& out;
  const BuildOptions& options;
  // The sources actually read, the index first. WriteOutputs hands them to OutputFolder, so a step
  // that reads a new kind of source has to add its path here.
  std::vector<fs::path> inputs;
  std::vector<Output> outputs;
  // Errors and warnings from the steps collect here and reach the caller's diagnostics when
  // BuildIssue appends them, at whichever point it returns.
  Diagnostics found;

  // Progress is optional: with no callback set, as in NewIssue, the line is dropped.
  void Say(const std::string& line) const {
    if (options.say) options.say(line);
  }
};

// The names the reader takes from the index.
struct IndexNames {
  // In the order of the index, with duplicates and empty names kept; EncodeArticles deals with
  // both. Entry 0 here is the reader's article 1.
  std::vector<std::string> articles;
  std::string intro;
  std::string music;
};

// The index: each line to code page 437, CR LF line ends.
void EncodeIndex(Build& build, const fs::path& index_source) {
  std::string index;
  const std::vector<std::string> lines = SourceLines(ReadTextFile(index_source));
  for (std::size_t n = 0; n < lines.size(); ++n) {
    // Encoding goes on after a bad line, so one run reports the problems of the entire index. `n`
    // counts from zero, the line number in a finding from one.
    index += PlainLineToCp437(lines[n], kIndexFile, static_cast<int>(n) + 1, build.found) + "\r\n";
  }
  // This takes the UTF-8 lines, not the encoded ones, because it decodes names into characters and
  // compares them with file names on disk.
  CheckDosNames(lines, build.source, build.found);
  // This must stay the first output added: BuildIssue takes the encoded index back from the end of
  // the list.
  build.outputs.push_back({kIndexFile, Bytes(index.begin(), index.end())});
}

// What the reader takes from the encoded index, read by the reader itself.
IndexNames ReadIndexNames(const Bytes& index) {
  IndexNames names;
  // The reader opens its index by a fixed name, so the encoded bytes are put into a sandbox under
  // that name. Nothing of the real output folder is needed for it.
  Sandbox sandbox;
  sandbox.Put(kIndexFile, index);
  sandbox.Boot();
  auto halt = RunGuarded([] {
    // The index is global state of the reader. Without the reset, what an earlier read left there
    // could mix with this one when several issues are built in one process.
    reader::ResetMagazineIndex();
    reader::ReadIndex(reader::IndexFileName);
  });
  // A halt of the reader becomes an exception and not a finding: without the names none of the
  // later steps could start.
  if (halt) throw Error("the reader cannot read the index: " + halt->detail);
  // The reader counts its articles from 1, so the loop includes articleCount.
  for (int k = 1; k <= reader::MagazineIndex.articleCount; ++k)
    names.articles.push_back(reader::MagazineIndex.articles[k].fileName.str());
  names.intro = reader::MagazineIndex.introPicture.str();
  names.music = reader::MagazineIndex.musicModule.str();
  return names;
}

// Every name the index gives is held to the reader's rule before any source
// is looked for by it or anything is written: none may leave the data folder.
void CheckNamesStayInside(const IndexNames& names, Diagnostics& found) {
  std::vector<std::string> named = names.articles;
  named.push_back(names.intro);
  named.push_back(names.music);
  for (const std::string& name : named) {
    // An empty name is no breach here. For the picture and the music it means that there is none,
    // and for an article EncodeArticles reports it.
    const std::string problem = name.empty() ? std::string() : DataNameProblem(name);
    if (!problem.empty()) {
      // The names come from the reader's tables, which are read here without line numbers, so the
      // finding gives 0 and names only the file.
      found.Error("kormalin.ini", 0, 0,
                  "the file name " + Cp437ToUtf8(name) + " leaves the data folder (" + problem +
                      "): the reader refuses it as \"path not found\"");
    }
  }
}

// Each listed article from articles/ (its own name, or its stem with .txt);
// the .txt files there that the index does not list are left out, with a
// warning.
void EncodeArticles(Build& build, const std::vector<std::string>& article_names) {
  // Lower-case names already dealt with, both as listed and as found on disk. It serves the
  // skipping of repeated entries and the search for unlisted files at the end.
  std::set<std::string> used;
  const fs::path articles = build.source / "articles";
  for (std::size_t k = 0; k < article_names.size(); ++k) {
    const std::string& name = article_names[k];
    if (name.empty()) {
      build.found.Error(kIndexFile, 0, 0, "article " + std::to_string(k + 1) + " has no file name");
      continue;
    }
    // An article listed twice is encoded and written once, and both menu entries open that one
    // file.
    if (used.contains(Lower(name))) continue;
    std::optional<fs::path> path = FindIgnoringCase(articles, name);
    // The fallback lets the listed name have another extension than its source: PRIMERO.ART is
    // made from primero.txt.
    if (!path) path = FindIgnoringCase(articles, Stem(name) + ".txt");
    if (!path) {
      build.found.Error(
          kIndexFile, 0, 0,
          "lists " + Cp437ToUtf8(name) + ", but there is no articles/" + Lower(Cp437ToUtf8(name)));
      continue;
    }
    used.insert(Lower(path->filename().string()));
    // Both names are needed. With PRIMERO.ART made from primero.txt, the file name above keeps the
    // source from being called unlisted, and the listed name here catches a second PRIMERO.ART.
    used.insert(Lower(name));
    build.inputs.push_back(*path);
    const EncodedArticle article =
        EncodeArticle(ReadTextFile(*path), "articles/" + path->filename().string(), build.found);
    // With no bytes there is nothing to write, and the loop goes on so that the other articles are
    // still examined in the same run.
    if (article.bytes.empty()) continue;
    build.Say(name + ": " + std::to_string(article.body_lines) + " lines, " +
              std::to_string(article.pages) + " page" + (article.pages == 1 ? "" : "s"));
    // Written under the name in the index, not that of the source, because that is the name the
    // reader will open.
    build.outputs.push_back({name, Bytes(article.bytes.begin(), article.bytes.end())});
  }
  std::error_code ec;
  // The test spares a source folder without articles/; its listed articles have already been
  // reported one by one.
  if (fs::is_directory(articles, ec)) {
    for (const auto& entry : fs::directory_iterator(articles, ec)) {
      const std::string file = entry.path().filename().string();
      if (entry.path().extension() == ".txt" && !used.contains(Lower(file)))
        build.found.Warning("articles/" + file, 0, 0, "not listed in kormalin.ini: left out");
    }
  }
}

// The contents screen: from text and colours, from an ANSI file, or as the
// 4000 bytes themselves, the first of these that is among the sources.
void MakeScreen(Build& build) {
  const fs::path& source = build.source;
  Diagnostics& found = build.found;
  std::optional<ScreenImage> screen;
  // contents.txt alone decides for this branch. If its colours are missing that is an error, even
  // when a contents.ans lies beside it: the build does not fall back to another form.
  if (auto text = FindIgnoringCase(source, "contents.txt")) {
    const std::optional<fs::path> colours = FindIgnoringCase(source, "contents.colours");
    if (!colours)
      found.Error("contents.txt", 0, 0, "no contents.colours beside it");
    else {
      build.inputs.push_back(*text);
      build.inputs.push_back(*colours);
      screen = ImportText(ReadTextFile(*text), ReadTextFile(*colours), "contents.txt",
                          "contents.colours", found);
    }
  } else if (auto ans = FindIgnoringCase(source, "contents.ans")) {
    build.inputs.push_back(*ans);
    screen = ImportAnsi(ReadTextFile(*ans), "contents.ans", found);
  } else if (auto bin = FindIgnoringCase(source, kScreenFile)) {
    build.inputs.push_back(*bin);
    const Bytes raw = ReadFile(*bin);
    // The size must be tested before the copy, since the screen has a fixed size and std::copy
    // does not stop at its end. 80 columns by 25 rows at 2 bytes a cell make the 4000.
    if (raw.size() != kScreenBytes)
      found.Error(kScreenFile, 0, 0, "not 4000 bytes");
    else {
      screen.emplace();
      std::copy(raw.begin(), raw.end(), screen->begin());
    }
  } else {
    found.Error(
        source.string(), 0, 0,
        "no contents screen: contents.txt and contents.colours, contents.ans or kormali2.bin");
  }
  // Unset when the colours were missing, the size was wrong or an import gave no screen; no screen
  // file is added then.
  if (screen) build.outputs.push_back({kScreenFile, Bytes(screen->begin(), screen->end())});
}

// The intro picture: converted from its PNG, or its PCX as it is.
void MakeIntroPicture(Build& build, const std::string& intro_name) {
  // An index without a picture is valid, so there is nothing to make and nothing to report.
  if (intro_name.empty()) return;
  // The PNG wins over a PCX of the same stem: with intro.pcx in the index and both files present,
  // intro.png is converted and the PCX is ignored.
  if (auto png = FindIgnoringCase(build.source, Stem(intro_name) + ".png")) {
    build.inputs.push_back(*png);
    const ConvertedPicture picture = ConvertToPicture(ReadPng(*png), build.options.picture);
    const PcxFile pcx = EncodePcx(picture.picture);
    build.Say(intro_name + ": " + std::to_string(picture.colours) + " colours" +
              (picture.quantised ? " (reduced)" : "") + ", " + std::to_string(pcx.pixel_data_size) +
              " bytes of coded pixels");
    // 65535 is the largest size that 16 bits can hold. Going over it is only a warning, and the
    // picture is still written.
    if (pcx.pixel_data_size > 65535)
      build.found.Warning(
          png->filename().string(), 0, 0,
          std::to_string(pcx.pixel_data_size) +
              " bytes of coded pixels: over the 65535 the original program read in one go");
    build.outputs.push_back({intro_name, pcx.bytes});
  } else if (auto pcx = FindIgnoringCase(build.source, intro_name)) {
    build.inputs.push_back(*pcx);
    // Copied byte for byte, so the picture options and the size warning above do not apply to it.
    build.outputs.push_back({intro_name, ReadFile(*pcx)});
  } else {
    build.found.Error(kIndexFile, 0, 0,
                      "the intro picture " + Cp437ToUtf8(intro_name) + " has no source: " +
                          Stem(Cp437ToUtf8(intro_name)) + ".png or " + Cp437ToUtf8(intro_name));
  }
}

// The font, when it is made here: the first of the font sources found, or
// else the one already in the output folder.
void MakeFont(Build& build) {
  bool font_made = false;
  // The order is the precedence: a .psf hides a .bdf or .fnt beside it, and once one has been
  // taken the rest are passed over and not listed as inputs.
  for (const char* candidate : {"fe_8x16.psf", "fe_8x16.psf.gz", "fe_8x16.bdf", "fe_8x16.fnt"}) {
    auto path = FindIgnoringCase(build.source, candidate);
    if (!path || font_made) continue;
    build.inputs.push_back(*path);
    Bytes bytes = ReadFile(*path);
    // A .fnt is already in the form the reader loads and is copied. The others are parsed and
    // rearranged to code page 437, with the counts reported so that substituted or blank
    // characters are noticed.
    if (std::string(candidate).ends_with(".fnt")) {
      build.outputs.push_back({kFontFile, bytes});
    } else {
      const FontConversion font =
          ConvertToCodePage437({ParseConsoleFont(bytes, path->filename().string())});
      build.Say(kFontFile + ": " + std::to_string(font.found) + " characters, " +
                std::to_string(font.substituted) + " substituted, " + std::to_string(font.blank) +
                " blank");
      build.outputs.push_back({kFontFile, font.font});
    }
    font_made = true;
  }
  std::error_code ec;
  // A font already in res2/ is enough, because WriteOutputs carries over the files this build does
  // not make. Only when there is neither a source nor an old font is it an error.
  if (!font_made && !fs::exists(build.out / "res2" / kFontFile, ec))
    build.found.Error(build.source.string(), 0, 0,
                      "no font: put fe_8x16.psf, .psf.gz, .bdf or .fnt among the sources, or a "
                      "4096-byte " +
                          kFontFile + " into " + (build.out / "res2").string());
}

// The music, when its module is among the sources (copied as it is). One
// that is nowhere is the closing check's finding, said once there.
void CopyMusic(Build& build, const std::string& music_name) {
  if (music_name.empty()) return;
  if (auto module = FindIgnoringCase(build.source, music_name)) {
    build.inputs.push_back(*module);
    build.outputs.push_back({music_name, ReadFile(*module)});
  }
}

// res2/ is made anew beside the old one, with the files of the old one this
// build does not make, and put in its place when complete.
void WriteOutputs(const Build& build) {
  OutputFolder res2(build.out / "res2", build.inputs);
  // The new files go in first, then the remaining old ones are carried over, and the commit comes
  // last, so the old res2/ stays in place until the new one is whole.
  for (const Output& o : build.outputs) res2.Write(o.name, o.bytes);
  res2.KeepTheRest();
  res2.Commit();
}

}  // namespace

// Fails in two ways: a missing source folder or index throws, as does an index that halts the
// reader, while faults inside the sources are collected and give false. The first two stages each
// end the build on an error; the later ones run to the end so that their findings come out
// together.
bool BuildIssue(const fs::path& source, const fs::path& out, const BuildOptions& options,
                Diagnostics& diagnostics) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    throw Error(source.string() + (fs::exists(source, ec) ? ": not a folder" : ": no such folder"));
  }
  const fs::path index_source = source / kIndexFile;
  if (!fs::is_regular_file(index_source, ec))
    throw Error(index_source.string() + ": no index source");
  // The braces follow the order of Build's members: the index source opens `inputs`, while
  // `outputs` and `found` start empty.
  Build build{source, out, options, {index_source}, {}, {}};

  EncodeIndex(build, index_source);
  // The reader must not be run on an index with lines that failed to encode or names it would cut,
  // since the names it returned would be the wrong ones.
  if (build.found.HasErrors()) {
    diagnostics.Append(build.found);
    return false;
  }
  // EncodeIndex is the only step so far that has added an output, so the last one is the index.
  const IndexNames names = ReadIndexNames(build.outputs.back().bytes);
  CheckNamesStayInside(names, build.found);
  // The later steps join these names to folders to find and write files, so this has to stop the
  // build before they run.
  if (build.found.HasErrors()) {
    diagnostics.Append(build.found);
    return false;
  }
  EncodeArticles(build, names.articles);
  MakeScreen(build);
  MakeIntroPicture(build, names.intro);
  MakeFont(build);
  CopyMusic(build, names.music);

  // Appended before the test, so that warnings reach the caller after a successful build as well.
  diagnostics.Append(build.found);
  if (build.found.HasErrors()) return false;
  WriteOutputs(build);
  return true;
}

namespace {

// Packs a text-mode attribute: the foreground in the low four bits, the background in the next
// three. Attr(14, 3) is 0x3E, yellow on cyan. Masking the background to 0..7 keeps the top bit,
// which can mean blinking, at zero.
constexpr std::uint8_t Attr(int fg, int bg) {
  return static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 15));
}

// The contents screen of a new issue: a banner, the panel where the reader
// writes the titles (centred on column 27 of rows 11 to 22) and a key line.
ScreenImage TemplateScreen(const std::string& name) {
  ScreenImage s = BlankScreen(Attr(1, 0));
  auto put = [&s](int col, int row, char32_t c, std::uint8_t attr) {
    // Columns and rows count from 1, and a cell is its character followed by its attribute. Column
    // 3 of row 25 is at (24 * 80 + 2) * 2 = 3844, and the last cell, 80 by 25, is at 3998.
    const int at = ((row - 1) * 80 + (col - 1)) * 2;
    const int b = platform::UnicodeToCp437(c);
    s[at] = static_cast<std::uint8_t>(b < 0 ? '?' : b);
    s[at + 1] = attr;
  };
  auto write = [&](int col, int row, std::string_view utf8, std::uint8_t attr) {
    std::u32string text;
    DecodeUtf8(utf8, text);
    for (char32_t c : text) put(col++, row, c, attr);
  };
  // Draws the double border in `attr` and fills the inside with blanks, wiping the background
  // there. Text meant for a frame must therefore be written after it.
  auto frame = [&](int c1, int r1, int c2, int r2, std::uint8_t attr) {
    for (int r = r1; r <= r2; ++r) {
      for (int c = c1; c <= c2; ++c) {
        const bool top = r == r1, bottom = r == r2, left = c == c1, right = c == c2;
        char32_t ch = U' ';
        if ((top || bottom) && !left && !right)
          ch = U'═';
        else if ((left || right) && !top && !bottom)
          ch = U'║';
        else if (top && left)
          ch = U'╔';
        else if (top && right)
          ch = U'╗';
        else if (bottom && left)
          ch = U'╚';
        else if (bottom && right)
          ch = U'╝';
        put(c, r, ch, ch == U' ' ? Attr(15, 0) : attr);
      }
    }
  };
  // The shaded background covers all 25 rows first; everything below is painted over it.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) put(c, r, U'░', Attr(1, 0));
  frame(1, 1, 80, 7, Attr(11, 0));
  std::u32string title;
  DecodeUtf8(name, title);
  // Centred by characters, not bytes: PRUEBA has 6, so it starts at 41 - 3 = 38 and ends at 43,
  // around the middle of the 80 columns. Row 4 is the middle of the banner's rows 1 to 7.
  write(41 - static_cast<int>(title.size()) / 2, 4, name, Attr(14, 0));
  // The inside is columns 15 to 38 and rows 11 to 22, which is where the reader puts its titles.
  // Moving the frame would leave them outside it.
  frame(14, 10, 39, 23, Attr(12, 0));
  write(22, 10, " SUMARIO ", Attr(14, 0));
  frame(44, 10, 77, 23, Attr(13, 0));
  write(46, 12, "Este sumario se edita en", Attr(7, 0));
  write(46, 13, "src/contents.txt (las letras)", Attr(7, 0));
  write(46, 14, "y src/contents.colours (los", Attr(7, 0));
  write(46, 15, "colores), o se importa de un", Attr(7, 0));
  write(46, 16, "dibujo ANSI (contents.ans).", Attr(7, 0));
  write(46, 18, "magtool build src .", Attr(11, 0));
  write(46, 19, "magtool check .", Attr(11, 0));
  // The whole row is coloured first, so the gaps between the keys keep the bar's background.
  for (int c = 1; c <= 80; ++c) put(c, 25, U' ', Attr(0, 3));
  write(3, 25, "↑↓", Attr(14, 3));
  write(6, 25, "elegir", Attr(0, 3));
  write(15, 25, "ENTER", Attr(14, 3));
  write(21, 25, "leer", Attr(0, 3));
  write(28, 25, "ESC", Attr(14, 3));
  write(32, 25, "salir", Attr(0, 3));
  return s;
}

// The intro picture of a new issue: a sky from deep blue to orange over a
// dark sea, and the name in the VGA's own letters, four times their size.
IndexedPicture TemplatePicture(const std::string& name) {
  IndexedPicture p;
  p.width = 320;
  p.height = 200;
  p.index.assign(320 * 200, 0);
  // Palette entries 0 to 127, from (20, 24, 90) at the top to (240, 124, 50) at the horizon.
  // Squaring t holds back red and green, so the orange gathers low in the sky.
  for (int i = 0; i < 128; ++i) {  // sky
    const double t = i / 127.0;
    p.palette.push_back({static_cast<std::uint8_t>(std::lround(20 + 220 * t * t)),
                         static_cast<std::uint8_t>(std::lround(24 + 100 * t * t)),
                         static_cast<std::uint8_t>(std::lround(90 - 40 * t))});
  }
  // Entries 128 to 191, from (70, 42, 60) at the horizon down to (10, 12, 40). The pixel formula
  // below relies on these entries following the sky's directly.
  for (int i = 0; i < 64; ++i) {  // sea
    const double t = i / 63.0;
    p.palette.push_back({static_cast<std::uint8_t>(std::lround(10 + 60 * (1 - t))),
                         static_cast<std::uint8_t>(std::lround(12 + 30 * (1 - t))),
                         static_cast<std::uint8_t>(std::lround(40 + 20 * (1 - t)))});
  }
  p.palette.push_back({255, 255, 255});  // 192: lettering
  p.palette.push_back({40, 20, 60});     // 193: its shadow
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Integer steps that meet the ends of both ranges: row 0 gives 0, row 139 gives 127, row 140
      // gives 128 and row 199 gives 128 + 59 * 63 / 59 = 191, so no background pixel takes a
      // lettering colour.
      const int colour = y < 140 ? y * 127 / 139 : 128 + (y - 140) * 63 / 59;
      p.index[y * 320 + x] = static_cast<std::uint8_t>(colour);
    }
  }
  std::string bytes;
  std::u32string text;
  DecodeUtf8(name, text);
  for (char32_t c : text) {
    const int b = platform::UnicodeToCp437(c);
    bytes += static_cast<char>(b < 0 ? '?' : b);
  }
  // Ten letters at three times their size take 240 pixels and eight at four times take 256, so
  // both fit the 320. A longer name is cut in the picture only.
  if (bytes.size() > 10) bytes.resize(10);
  const auto& font = platform::BuiltInFont8x16();
  const int scale = bytes.size() > 8 ? 3 : 4;
  const int left = (320 - static_cast<int>(bytes.size()) * 8 * scale) / 2, top = 60;
  // The shadow of all the letters is drawn before any lettering. In a single pass, the shadow of
  // one letter, 3 pixels right and down, could cover part of the letter before it.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      // Through an unsigned byte, since a plain char may be signed and a code above 127 would then
      // give a negative place in the font.
      const auto ch = static_cast<std::uint8_t>(bytes[k]);
      for (int row = 0; row < 16; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
          // A character has 16 bytes, one for each row, with the leftmost pixel in the top bit: A,
          // code 65, starts at byte 1040.
          if (!(font[ch * 16 + row] >> (7 - bit) & 1)) continue;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              const int x =
                  left + (static_cast<int>(k) * 8 + bit) * scale + dx + (pass == 0 ? 3 : 0);
              const int y = top + row * scale + dy + (pass == 0 ? 3 : 0);
              if (x >= 0 && x < 320 && y >= 0 && y < 200)
                p.index[y * 320 + x] = pass == 0 ? 193 : 192;
            }
          }
        }
      }
    }
  }
  return p;
}

// The template's index and its two articles, in src/.
void WriteTemplateText(const fs::path& src, const std::string& name) {
  // The [sound] entry stays commented out because the template brings no module. The index names
  // the articles in capitals while the files are in lower case, which works because the build
  // looks for them with FindIgnoringCase.
  WriteFileAtomic(
      src / "kormalin.ini",
      "# " + name +
          " - índice del número\n"
          "#\n"
          "# La imagen de entrada, la música de fondo y los artículos, en el orden\n"
          "# del sumario: el título del menú (hasta 20 letras), un espacio, \"<\" y el\n"
          "# nombre del fichero (8.3). Dentro de la lista no hay comentarios.\n"
          "\n"
          "[intro_img]\n"
          "intro.pcx\n"
          "\n"
          "# [sound]\n"
          "# musica.hsc\n"
          "\n"
          "[articulos]\n"
          "Editorial <EDITOR.TXT\n"
          "Primer artículo <PRIMERO.TXT\n"
          "[fin_articulos]\n");
  WriteFileAtomic(
      src / "articles" / "editor.txt",
      "La redacción\n"
      "Editorial\n"
      "{bg:1}{fg:E}  EDITORIAL  {bg:0}{fg:7}\n"
      "\n"
      "Bienvenidos a {fg:F}" +
          name +
          "{fg:7}. Cada línea de este fichero es una fila de la\n"
          "pantalla, y una página tiene 23 filas. Los colores se ponen con etiquetas:\n"
          "\n"
          "    {{fg:E}  {fg:E}amarillo{fg:7}   {{fg:B}  {fg:B}cian claro{fg:7}   {{fg:C}  "
          "{fg:C}rojo claro{fg:7}\n"
          "    {{bg:1}  {bg:1}{fg:F} fondo azul {bg:0}{fg:7}   {{bg:4}  {bg:4}{fg:F} fondo rojo "
          "{bg:0}{fg:7}\n"
          "\n"
          "Un color dura hasta que se cambia, también de una página a la siguiente.\n"
          "Una línea con solo {{page} empieza una página nueva.\n"
          "{page}\n"
          "{fg:E}Cómo se hace un número{fg:7}\n"
          "\n"
          "  1. Escribe los artículos en src/articles/, en UTF-8.\n"
          "  2. Dibuja el sumario en src/contents.txt y src/contents.colours.\n"
          "  3. Pon la imagen de entrada en src/intro.png.\n"
          "  4. {fg:B}magtool build src .{fg:7}   y después   {fg:B}magtool check .{fg:7}\n");
  WriteFileAtomic(src / "articles" / "primero.txt",
                  "Tu nombre\n"
                  "Primer artículo\n"
                  "{fg:E}■ Un título{fg:7}\n"
                  "\n"
                  "Aquí empieza el texto del artículo. Hasta 80 letras por línea.\n");
}

// The README of a new issue's folder.
void WriteTemplateReadme(const fs::path& dir, const std::string& name) {
  // Stands beside src/ and res2/, so a rebuild neither reads it nor replaces it.
  WriteFileAtomic(
      dir / "README.txt",
      name +
          "\n\n"
          "res2/   the issue as magview reads it (magview THIS-FOLDER)\n"
          "src/    its sources: edit these, then run\n"
          "          magtool build src .     to make res2/ again\n"
          "          magtool check .         to see what the reader would hit\n"
          "          magtool export html . site   for a web page of the issue\n\n"
          "src/kormalin.ini      the index (UTF-8)\n"
          "src/articles/*.txt    the articles (UTF-8 with colour tags: magtool article --help)\n"
          "src/contents.txt      the contents screen's characters, src/contents.colours its "
          "colours\n"
          "src/intro.png         the intro picture (any PNG: magtool pcx from-png --help)\n"
          "src/fe_8x16.fnt       the font: the VGA's own, from Debian's console-setup\n"
          "                      (public domain); magtool font convert makes others\n");
}

}  // namespace

void NewIssue(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // An empty folder is accepted, but a plain file or a folder with anything in it is refused
  // before the first write.
  if (fs::exists(dir, ec) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec)))
    throw Error(dir.string() + ": exists and is not empty; a new issue needs a folder of its own");
  const fs::path src = dir / "src";
  // Makes `dir`, src/ and articles/ in one call; the writes below need them to exist.
  fs::create_directories(src / "articles", ec);
  if (ec) throw Error(src.string() + ": cannot be made (" + ec.message() + ")");

  WriteTemplateText(src, name);
  // The drawn screen is stored as text and colours, the form its owner will edit, and the build
  // below reads it back from there.
  const ScreenText contents = ExportText(TemplateScreen(name));
  WriteFileAtomic(src / "contents.txt", contents.text);
  WriteFileAtomic(src / "contents.colours", contents.colours);
  WriteIndexedPng(src / "intro.png", TemplatePicture(name));
  const auto& font = platform::BuiltInFont8x16();
  // Without a font among the sources the build would fail, since a new folder has no res2/ to take
  // one from.
  WriteFileAtomic(src / "fe_8x16.fnt", Bytes(font.begin(), font.end()));
  WriteTemplateReadme(dir, name);
  Diagnostics diagnostics;
  // The template goes through the ordinary build, so res2/ is what `magtool build` would make from
  // the same sources. If it fails, the files already written to src/ stay there.
  if (!BuildIssue(src, dir, BuildOptions{}, diagnostics)) {
    diagnostics.Print();
    throw Error("the template did not build");
  }
}

}  // namespace magtool
