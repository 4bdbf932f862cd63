#include "tools/magtool/check.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "music/resident_player.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/short_string.h"
#include "platform/video_bios.h"
#include "reader/article_file.h"
#include "reader/contents_menu.h"
#include "reader/data_directory.h"
#include "reader/magazine_index.h"
#include "reader/music_player.h"
#include "reader/page_viewer.h"
#include "tools/magtool/article.h"
#include "tools/magtool/machine_session.h"
#include "tools/magtool/music_render.h"
#include "tools/magtool/packer.h"
#include "vga/font_loader.h"
#include "vga/packed_resources.h"
#include "vga/pcx_picture.h"

namespace magtool {

namespace {

constexpr std::string_view kFontName = "fe_8x16.fnt";
constexpr std::string_view kIndexName = "kormalin.ini";
constexpr std::string_view kScreenName = "kormali2.bin";
constexpr std::string_view kKeywords[] = {"[intro_img]", "[sound]", "[articulos]",
                                          "[fin_articulos]"};
constexpr std::string_view kListEnd = "[fin_articulos]";
constexpr std::size_t kIndexLineBytes = 120;
constexpr std::size_t kNameBytes = 12;
constexpr std::size_t kTitleBytes = 20;

using Level = Finding::Level;

// A line or value quoted for a person: code page 437 shown as UTF-8.
std::string Quote(std::string_view bytes) {
  return "\"" + Cp437ToUtf8(bytes) + "\"";
}

// Letters folded and blanks dropped: what a keyword written carelessly
// still looks like.
std::string Canonical(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == ' ' || c == '\t') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

bool IsKeyword(std::string_view line) {
  for (std::string_view k : kKeywords) {
    if (line == k) return true;
  }
  return false;
}

std::string_view NearKeyword(std::string_view line) {
  const std::string canonical = Canonical(line);
  for (std::string_view k : kKeywords) {
    if (canonical == k && line != k) return k;
  }
  return {};
}

int LoneLineFeeds(const Bytes& bytes) {
  int count = 0;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0x1A; ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++count;
  }
  return count;
}

struct IndexLines {
  std::vector<int> articleLine = std::vector<int>(reader::MaxArticles + 1, 0);  // by slot
  int introLine = 0, soundLine = 0;
};

class Checker {
 public:
  Checker(const fs::path& dir, const CheckOptions& options) : dir_(dir), options_(options) {
    report_.directory = dir;
  }

  CheckReport Run();

 private:
  void Add(Level level, std::string code, std::string file, int line, std::string message,
           int runtimeError = 0, std::string phase = {}) {
    Finding f{level,        std::move(code), std::move(file), line, std::move(message),
              runtimeError, std::move(phase)};
    if (runtimeError != 0 && !report_.stop) report_.stop = f;
    report_.findings.push_back(std::move(f));
  }
  void Warn(std::string code, std::string file, int line, std::string message) {
    Add(Level::kWarning, std::move(code), std::move(file), line, std::move(message));
  }
  void Fail(std::string code, std::string file, int line, std::string message) {
    Add(Level::kError, std::move(code), std::move(file), line, std::move(message));
  }

  // A fresh PC for each step, as a step that stops leaves its heap blocks.
  void Boot() { BootSession(dir_, options_.executable); }

  // Runs one thing the reader does; a stop is reported with its number.
  bool Step(const std::string& file, const std::string& phase, const std::function<void()>& body) {
    Boot();
    auto halt = RunGuarded(body);
    if (!halt) return true;
    Add(Level::kError,
        halt->exit_code == platform::kErrorFileNotFound ||
                halt->exit_code == platform::kErrorPathNotFound
            ? "missing-file"
            : "runtime-error",
        file, 0,
        "magview stops with runtime error " + std::to_string(halt->exit_code) + " (" +
            platform::DosErrorText(halt->exit_code) + ")" +
            (halt->detail.empty() ? std::string() : ": " + halt->detail),
        halt->exit_code, phase);
    return false;
  }

  std::string Shown(std::string_view name) const { return "res2/" + Cp437ToUtf8(name); }

  // The file's bytes when the reader would find it; notes a name that
  // matches only without regard to case.
  std::optional<Bytes> RawFile(std::string_view name) {
    const std::string dos = reader::DataFilePath(name).str();
    const platform::ResolvedName resolved = platform::ResolveDosName(dos, dir_);
    if (resolved.error != 0) return std::nullopt;
    if (resolved.case_differs && !caseNoted_.contains(dos)) {
      caseNoted_.insert(dos);
      Warn("name-case", Shown(name), 0,
           "found as " + Quote(fs::relative(resolved.host_path, dir_).string()) +
               ", which matches only without regard to letter case (DOS does not mind, but "
               "keep the names alike)");
    }
    try {
      return ReadFile(resolved.host_path);
    } catch (const Error&) {
      return std::nullopt;
    }
  }

  void CheckLineEnds(const Bytes& bytes, const std::string& file) {
    if (const int lf = LoneLineFeeds(bytes); lf > 0) {
      Fail("line-feed-ends", file, 0,
           std::to_string(lf) + " line feed" + (lf == 1 ? "" : "s") +
               " without a carriage return: the reader ends lines at CR only, so it reads "
               "such lines as one (save the file with CR LF line ends)");
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == 0x1A && i + 1 < bytes.size()) {
        Warn("end-of-file-byte", file, 0,
             "byte 1Ah at offset " + std::to_string(i) + " ends the text for the reader; the " +
                 std::to_string(bytes.size() - i - 1) + " bytes after it are never read");
        break;
      }
    }
  }

  void CheckFont();
  IndexLines CheckIndex();
  void CheckValue(const std::string& keyword, const std::string& value, int line, bool atEnd);
  void CheckArticleLine(const std::string& raw, const std::string& trimmed, int line);
  void CheckMusic();
  void CheckPicture();
  void CheckPictureBytes(const Bytes& pcx, const std::string& file);
  void CheckScreen();
  void CheckArticle(int slot, int indexLine);

  fs::path dir_;
  CheckOptions options_;
  CheckReport report_;
  std::set<std::string> caseNoted_;
  bool indexRead_ = false;
};

void Checker::CheckFont() {
  const std::string file = Shown(kFontName);
  const bool loaded = Step(file, "start-up", [] {
    vga::LoadFont(std::string(reader::DataDirectory) + std::string(kFontName), 16);
  });
  if (!loaded) return;
  const std::optional<Bytes> bytes = RawFile(kFontName);
  if (!bytes) return;
  if (bytes->size() < vga::FontBufferBytes) {
    Warn("font-size", file, 0,
         std::to_string(bytes->size()) + " bytes, not 4096: characters from " +
             std::to_string(bytes->size() / 16) + " on have no glyphs and show blank");
  } else if (bytes->size() > vga::FontBufferBytes) {
    Warn("font-size", file, 0,
         std::to_string(bytes->size()) +
             " bytes, not 4096: the reader loads the first 4096 and "
             "ignores the rest");
  }
}

void Checker::CheckValue(const std::string& keyword, const std::string& value, int line,
                         bool atEnd) {
  const std::string file = Shown(kIndexName);
  if (atEnd) {
    Fail("missing-value", file, line - 1,
         keyword + " is the last line: the name after it is empty");
    return;
  }
  if (value.empty()) {
    Fail("missing-value", file, line, "the line after " + keyword + " is empty: the name is empty");
    return;
  }
  if (IsKeyword(value) || value[0] == '#') {
    Warn("value-is-keyword", file, line,
         "the line after " + keyword + " is its value whatever it says: " + Quote(value) +
             " is taken as a file name");
  }
  if (value.size() > kNameBytes) {
    Fail("name-cut", file, line,
         "the name " + Quote(value) + " has " + std::to_string(value.size()) +
             " characters; the reader keeps 12 and opens " + Quote(value.substr(0, kNameBytes)));
  }
  if (value.front() == ' ' || value.back() == ' ') {
    Warn(
        "value-blanks", file, line,
        "the name " + Quote(value) + " has blanks around it, which the reader keeps as part of it");
  }
}

void Checker::CheckArticleLine(const std::string& raw, const std::string& trimmed, int line) {
  const std::string file = Shown(kIndexName);
  std::string ends = raw;
  while (!ends.empty() && ends.front() == ' ') ends.erase(0, 1);
  while (!ends.empty() && ends.back() == ' ') ends.pop_back();
  if (ends != trimmed) {
    Warn("blanks-squeezed", file, line,
         "the reader squeezes runs of blanks in article lines: it reads " + Quote(trimmed));
  }
  if (trimmed[0] == '#') {
    Warn("comment-in-list", file, line,
         "inside the article list a line starting with \"#\" is an article, not a comment");
  }
  if (IsKeyword(trimmed)) {
    Warn("keyword-in-list", file, line,
         Quote(trimmed) + " inside the article list is read as an article, not as a keyword");
  } else if (NearKeyword(trimmed) == kListEnd) {
    Warn("keyword-not-recognised", file, line,
         Quote(trimmed) +
             " is not the end line [fin_articulos] (letters must be lower case): it "
             "is read as an article");
  }
  const std::size_t p = trimmed.find('<');
  std::string title, name;
  if (p == std::string::npos) {
    name = trimmed;
    Warn("no-title", file, line,
         "no \"<\": the whole line is taken as the file name and the menu shows no title");
  } else {
    title = p >= 1 ? trimmed.substr(0, p - 1) : std::string();
    name = trimmed.substr(p + 1);
    if (p <= 1) {
      Warn("no-title", file, line,
           "nothing before \"<\" but the separator: the menu shows no title");
    } else if (trimmed[p - 1] != ' ') {
      Warn("separator", file, line,
           "the character before \"<\" is taken as the separator and dropped: the menu shows " +
               Quote(title));
    }
  }
  if (title.size() > kTitleBytes) {
    Warn("title-cut", file, line,
         "the menu title " + Quote(title) + " has " + std::to_string(title.size()) +
             " characters; the menu shows " + Quote(title.substr(0, kTitleBytes)));
  }
  if (name.empty()) {
    Fail("missing-value", file, line, "no file name after \"<\"");
  } else {
    if (name.size() > kNameBytes) {
      Fail("name-cut", file, line,
           "the file name " + Quote(name) + " has " + std::to_string(name.size()) +
               " characters; the reader keeps 12 and opens " + Quote(name.substr(0, kNameBytes)));
    }
    if (name.find('>') != std::string::npos) {
      Warn("name-bracket", file, line,
           "the \">\" after the file name is part of it: the reader opens " +
               Quote(name.substr(0, kNameBytes)));
    }
  }
}

IndexLines Checker::CheckIndex() {
  IndexLines where;
  const std::string file = Shown(kIndexName);
  if (!Step(file, "start-up", [] {
        reader::ResetMagazineIndex();
        reader::ReadIndex(std::string(kIndexName));
      }))
    return where;
  indexRead_ = true;
  const std::optional<Bytes> raw = RawFile(kIndexName);
  if (!raw) return where;
  CheckLineEnds(*raw, file);
  Boot();
  std::vector<std::string> lines;
  if (RunGuarded([&] { lines = ReaderLinesOf(reader::DataFilePath(kIndexName).str()); }))
    return where;

  // The same walk as the reader's, to know what each line is to it.
  std::size_t i = 0;
  auto next = [&](int& lineNo) {
    lineNo = static_cast<int>(i) + 1;
    std::string s = i < lines.size() ? lines[i] : std::string();
    if (i < lines.size()) {
      if (s.size() > kIndexLineBytes) {
        Warn("line-cut", file, lineNo,
             std::to_string(s.size()) + " bytes; the reader keeps the first 120 of a line");
        s.resize(kIndexLineBytes);
      }
      ++i;
    }
    return s;
  };
  int slot = 0, lists = 0;
  while (i < lines.size()) {
    int lineNo = 0;
    std::string line = next(lineNo);
    if (!line.empty() && line[0] == '#') continue;
    bool matched = false;
    for (const char* keyword : {"[intro_img]", "[sound]"}) {
      if (line != keyword) continue;
      matched = true;
      const bool intro = keyword[1] == 'i';
      int& seen = intro ? where.introLine : where.soundLine;
      const bool atEnd = i >= lines.size();
      int valueLine = 0;
      line = next(valueLine);
      if (seen != 0) {
        Warn("repeated-keyword", file, lineNo,
             std::string("a second ") + keyword + ": its value replaces that of line " +
                 std::to_string(seen + 1));
      }
      seen = lineNo;
      CheckValue(keyword, line, valueLine, atEnd);
    }
    if (line == "[articulos]") {
      matched = true;
      if (++lists > 1) {
        Warn("second-list", file, lineNo,
             "a second article list: its articles are numbered on after those of the first");
      }
      const int listLine = lineNo;
      std::string current;
      bool droppedNoted = false;
      do {
        if (slot <= reader::MaxArticles) ++slot;
        if (i >= lines.size()) {
          Fail("list-unterminated", file, listLine,
               "the article list has no [fin_articulos]: it ends at the end of the file");
          break;
        }
        int ln = 0;
        const std::string rawLine = next(ln);
        current = rawLine;
        if (!current.empty()) {
          platform::ShortString<120> trimmed(current);
          reader::TrimBlanks(trimmed);
          current = trimmed.str();
        }
        if (current == kListEnd) break;
        if (slot > reader::MaxArticles) {
          if (!droppedNoted) {
            Fail("articles-over-12", file, ln,
                 "the reader lists 12 articles: this line and the list lines after it are dropped");
            droppedNoted = true;
          }
          continue;
        }
        where.articleLine[slot] = ln;
        if (current.empty()) {
          Fail("empty-list-line", file, ln,
               "an empty line in the list is an article with no title and no file name");
        } else {
          CheckArticleLine(rawLine, current, ln);
        }
      } while (current != kListEnd);
    }
    if (!matched) {
      if (std::string_view near = NearKeyword(line); !near.empty()) {
        Warn("keyword-not-recognised", file, lineNo,
             Quote(line) + " looks like " + std::string(near) +
                 " but is not one: a keyword is recognised only written exactly so, in lower "
                 "case with no blanks; the line is ignored");
      } else if (line == kListEnd) {
        Warn("stray-list-end", file, lineNo, "[fin_articulos] with no list open is ignored");
      }
    }
  }
  if (where.introLine == 0)
    Fail("no-intro", file, 0, "no [intro_img] line: the intro picture has no name");
  if (lists == 0)
    Warn("no-articles", file, 0, "no [articulos] list: the menu lists no article");
  else if (reader::MagazineIndex.articleCount == 0)
    Warn("no-articles", file, 0, "the article list is empty: the menu lists no article");
  return where;
}

void Checker::CheckMusic() {
  const std::string name = reader::MagazineIndex.musicModule.str();
  if (name.empty()) return;  // said with the index
  const std::string file = Shown(name);
  Boot();
  bool loaded = false;
  auto halt = RunGuarded([&] {
    reader::ResetMusicPlayer();
    loaded = reader::LoadModule(reader::DataFilePath(name).view());
    reader::ReleaseMusic();
  });
  if (halt) {
    Add(Level::kError, "runtime-error", file, 0,
        "magview stops with runtime error " + std::to_string(halt->exit_code) +
            " reading it: " + halt->detail,
        halt->exit_code, "start-up");
    return;
  }
  const std::optional<Bytes> bytes = RawFile(name);
  if (!loaded || !bytes) {
    Fail("music-not-loaded", file, 0,
         bytes ? "the reader cannot load the module (" + std::to_string(bytes->size()) +
                     " bytes; one memory block holds 65535): it runs silent"
               : "the module is not there: the reader runs silent");
    return;
  }
  TempDir temp;
  MusicRenderOptions render;
  render.seconds = options_.musicSeconds;
  const MusicRenderResult result = RenderMusic(*bytes, temp.path() / "music.wav", render);
  if (result.loaded && result.silent) {
    Fail("music-silent", file, 0,
         "the player plays nothing in the first " +
             std::to_string(static_cast<int>(render.seconds)) +
             " seconds: the module does not load as music");
  }
}

void Checker::CheckPictureBytes(const Bytes& pcx, const std::string& file) {
  if (pcx.size() < 128 + 768) return;  // the reader's stop says it
  auto le16 = [&](std::size_t at) { return pcx[at] | pcx[at + 1] << 8; };
  const int width = le16(8) - le16(4) + 1, height = le16(10) - le16(6) + 1;
  if (pcx[0] != 0x0A || pcx[2] != 1) {
    Fail("pcx-format", file, 0, "not a run-length coded PCX picture");
  }
  std::string shape;
  if (width != 320 || height != 200)
    shape += std::to_string(width) + "x" + std::to_string(height) + " pixels";
  if (pcx[3] != 8 || pcx[65] != 1) {
    if (!shape.empty()) shape += ", ";
    shape += std::to_string(pcx[3]) + " bits in " + std::to_string(pcx[65]) + " plane" +
             (pcx[65] == 1 ? "" : "s");
  }
  if (!shape.empty()) {
    Fail("pcx-shape", file, 0,
         shape +
             ": the reader takes every picture as 320x200 in 256 colours (8 bits, one "
             "plane) and shows this one garbled");
  } else if (le16(66) != 320) {
    Fail("pcx-shape", file, 0,
         std::to_string(le16(66)) + " bytes a row, not 320: the reader shows the picture sheared");
  }
  const bool marker = pcx[pcx.size() - 769] == 0x0C;
  if (!marker) {
    Warn("pcx-palette", file, 0,
         "no byte 0Ch before the last 768 bytes: the reader takes them as the palette all the "
         "same, but they may not be one");
  }
  const std::size_t coded = pcx.size() - 128 - (marker ? 769 : 768);
  if (coded > vga::PixelBlockBytes) {
    Warn("pcx-large", file, 0,
         std::to_string(coded) +
             " bytes of coded pixels, over 65535: this reader shows the whole "
             "picture, but the original program read one block of 65535 "
             "bytes and lost the rows after it");
  }
}

void Checker::CheckPicture() {
  const std::string name = reader::MagazineIndex.introPicture.str();
  const bool packed = !options_.executable.empty();
  // With no name the reader opens the data directory itself; the fault is
  // the index's.
  const std::string file = packed ? options_.executable.filename().string() + " (packed picture 1)"
                           : name.empty() ? Shown(kIndexName)
                                          : Shown(name);
  std::array<std::uint8_t, platform::kGraphicsPixels> first{};
  int decoded = platform::kGraphicsPixels;
  for (int pass = 0; pass < 2; ++pass) {
    // Loaded twice over different screens: what the data never reached stays
    // as it was, and differs.
    const bool ok = Step(file, "start-up", [&] {
      vga::CheckPackedTrailer();
      vga::packedResources.ResourceName[1] = reader::DataFilePath(name).view();
      vga::packedResources.ResourceCount = 1;
      platform::BiosSetVideoMode(platform::kModeGraphics);
      std::memset(platform::Vga().graphics.data(), pass == 0 ? 0x00 : 0xFF,
                  platform::kGraphicsPixels);
      vga::LoadPicture(1, platform::kGraphicsSegment, true);
    });
    if (!ok) {
      if (pass == 1) report_.findings.pop_back();  // said in the first pass
      return;
    }
    if (pass == 0) {
      std::copy_n(platform::Vga().graphics.begin(), first.size(), first.begin());
    } else {
      decoded = 0;
      while (decoded < platform::kGraphicsPixels &&
             platform::Vga().graphics[decoded] == first[decoded])
        ++decoded;
    }
  }
  if (decoded < platform::kGraphicsPixels) {
    Fail("pcx-short", file, 0,
         "the picture data ends after " + std::to_string(decoded) + " pixels (in row " +
             std::to_string(decoded / 320 + 1) + "): the rest of the screen stays black");
  }
  if (packed) {
    const PackedTable table = ReadPackedTable(options_.executable);
    for (const std::string& problem : table.problems) Fail("packed-table", file, 0, problem);
    if (!table.packed) {
      Warn("not-packed", options_.executable.filename().string(), 0,
           "the program carries no packed files: the intro picture comes from " + Shown(name));
      if (std::optional<Bytes> bytes = RawFile(name)) CheckPictureBytes(*bytes, Shown(name));
    } else if (!table.files.empty()) {
      const Bytes exe = ReadFile(options_.executable);
      const PackedEntry& e = table.files.front();
      CheckPictureBytes(Bytes(exe.begin() + e.offset, exe.begin() + e.offset + e.size), file);
    }
    return;
  }
  if (std::optional<Bytes> bytes = RawFile(name)) CheckPictureBytes(*bytes, file);
}

void Checker::CheckScreen() {
  const std::string file = Shown(kScreenName);
  if (!Step(file, "contents menu", [] { reader::LoadScreenImage(kScreenName); })) return;
  if (std::optional<Bytes> bytes = RawFile(kScreenName); bytes && bytes->size() > 4000) {
    Warn("screen-size", file, 0,
         std::to_string(bytes->size()) +
             " bytes: the reader shows the first 4000 and ignores the rest");
  }
}

void Checker::CheckArticle(int slot, int indexLine) {
  const auto& entry = reader::MagazineIndex.articles[slot];
  const std::string name = entry.fileName.str();
  const std::string phase = "article " + std::to_string(slot);
  const std::string file = name.empty() ? Shown(kIndexName) : Shown(name);
  if (name.empty()) {
    // Said at the index line; what opening it does:
    Step(file, phase, [&] {
      static reader::Article article;
      reader::LoadArticle(entry.fileName.view(), article);
    });
    if (!report_.findings.empty() && report_.findings.back().line == 0)
      report_.findings.back().line = indexLine;
    return;
  }
  if (!Step(file, phase, [&] {
        static reader::Article article;
        reader::LoadArticle(entry.fileName.view(), article);
      })) {
    if (report_.findings.back().code == "missing-file") {
      report_.findings.back().message = "listed on line " + std::to_string(indexLine) + " of " +
                                        Shown(kIndexName) +
                                        ", but not there: " + report_.findings.back().message;
      if (report_.stop && report_.stop->file == file) report_.stop = report_.findings.back();
    }
    return;
  }
  const std::optional<Bytes> raw = RawFile(name);
  if (!raw) return;
  CheckLineEnds(*raw, file);
  Boot();
  std::vector<std::string> lines;
  if (RunGuarded([&] { lines = ReaderLinesOf(reader::DataFilePath(name).str()); })) return;
  for (int k = 0; k < 2 && k < static_cast<int>(lines.size()); ++k) {
    if (lines[k].size() > kMaxHeaderLength) {
      Warn(k == 0 ? "author-cut" : "title-cut", file, k + 1,
           std::string(k == 0 ? "the author " : "the title ") + Quote(lines[k]) + " has " +
               std::to_string(lines[k].size()) + " characters; the reader shows " +
               Quote(lines[k].substr(0, kMaxHeaderLength)));
    }
  }
  const int body = std::max(0, static_cast<int>(lines.size()) - 2);
  if (body == 0) Warn("empty-article", file, 0, "no body lines: the reader shows one empty page");
  if (body > kMaxBodyLines) {
    Fail("body-over-315", file, kMaxBodyLines + 3,
         std::to_string(body) + " body lines; the reader keeps 315 and drops the " +
             std::to_string(body - kMaxBodyLines) + " from this line on");
  }
  Boot();
  for (int b = 1; b <= std::min(body, kMaxBodyLines); ++b) {
    const int lineNo = b + 2;
    std::string line = lines[b + 1];
    if (line.size() > kMaxLineBytes) {
      Warn("line-cut", file, lineNo,
           std::to_string(line.size()) + " bytes; the reader keeps the first 120, up to " +
               Quote(line.substr(kMaxLineBytes - 10, 10)));
      line.resize(kMaxLineBytes);
    }
    bool controls = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
      const auto c = static_cast<std::uint8_t>(line[k]);
      if (c == kTextColourMarker || c == kBackgroundMarker) {
        const bool text = c == kTextColourMarker;
        const std::string what = text ? "text-colour marker A6h" : "background marker A7h";
        if (k + 1 == line.size()) {
          Warn("marker-at-end", file, lineNo,
               "the " + what + " is the last byte of the line and does nothing");
          break;
        }
        const auto d = static_cast<std::uint8_t>(line[++k]);
        const std::string digit = Quote(std::string(1, static_cast<char>(d)));
        const bool upperDigit = (d >= '0' && d <= '9') || (d >= 'A' && d <= 'F');
        if (text && !upperDigit) {
          Warn("marker-digit", file, lineNo,
               "the " + what + " before " + digit +
                   (d >= 'a' && d <= 'f' ? " (a text colour takes 0-9 and upper-case A-F only)"
                                         : " (not a colour digit)") +
                   ": both bytes vanish and the colour stays");
        } else if (!text && !upperDigit && !(d >= 'a' && d <= 'f')) {
          Warn("marker-digit", file, lineNo,
               "the " + what + " before " + digit +
                   " (not a colour digit): both bytes vanish and the "
                   "colour stays");
        } else if (!text) {
          const int v = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
          if (v > 7) {
            Warn("background-high", file, lineNo,
                 "background " + digit + " shows as " + std::to_string(v & 7) +
                     ": the text mode has 8 background colours");
          }
        }
        continue;
      }
      if (c == 0x07 || c == 0x08 || c == 0x0A) {
        controls = true;
        Warn("control-byte", file, lineNo,
             std::string("byte ") + Hex2(c) + "h is the console's " +
                 (c == 0x07   ? "bell"
                  : c == 0x08 ? "backspace"
                              : "line feed") +
                 ", not a character");
      }
    }
    if (!controls) {
      // How far the reader's own line writer takes the cursor.
      int shown = 0;
      RunGuarded([&] {
        platform::BiosSetVideoMode(platform::kModeText);
        reader::WriteMarkedLine(2, line);
        shown = (platform::console::WhereY() - 2) * 80 + platform::console::WhereX() - 1;
      });
      if (shown > kScreenWidth) {
        Warn("line-wide", file, lineNo,
             std::to_string(shown) +
                 " characters wide: the rest wraps onto the next row, where the "
                 "next line writes over it");
      }
    }
  }
}

CheckReport Checker::Run() {
  // In the reader's order: the start-up (font, index, music, picture), the
  // menu, then each article as the menu lists it.
  CheckFont();
  const IndexLines where = CheckIndex();
  if (indexRead_) {
    CheckMusic();
    CheckPicture();
  }
  CheckScreen();
  if (indexRead_) {
    // An article listed twice is read the same both times: it is said once.
    std::set<std::string> seen;
    for (int slot = 1; slot <= reader::MagazineIndex.articleCount; ++slot) {
      const std::string name = Lower(reader::MagazineIndex.articles[slot].fileName.str());
      if (!name.empty() && !seen.insert(name).second) continue;
      CheckArticle(slot, where.articleLine[slot]);
    }
  }
  music::PlayerStop();
  return report_;
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

CheckReport CheckIssue(const fs::path& directory, const CheckOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) throw Error(directory.string() + ": not a directory");
  fs::directory_iterator probe(directory, ec);
  if (ec) throw Error(directory.string() + ": cannot be read (" + ec.message() + ")");
  if (!options.executable.empty() && !fs::is_regular_file(options.executable, ec))
    throw Error(options.executable.string() + ": no such program");
  Checker checker(directory, options);
  return checker.Run();
}

std::string FormatReport(const CheckReport& report) {
  std::string out;
  for (const Finding& f : report.findings) {
    std::string where = f.file;
    if (f.line > 0) where += ":" + std::to_string(f.line);
    out += where + ": " + (f.level == Level::kError ? "error" : "warning") + ": " + f.message;
    if (!f.phase.empty()) out += " [" + f.phase + "]";
    out += "\n";
  }
  if (report.stop) {
    out += "magview stops with runtime error " + std::to_string(report.stop->runtimeError) +
           " at " + report.stop->file + " (" + report.stop->phase + ")\n";
  }
  const std::size_t errors = static_cast<std::size_t>(
      std::count_if(report.findings.begin(), report.findings.end(),
                    [](const Finding& f) { return f.level == Level::kError; }));
  if (report.clean()) {
    out += report.directory.string() + ": clean\n";
  } else {
    out += report.directory.string() + ": " + std::to_string(errors) + " error" +
           (errors == 1 ? "" : "s") + ", " + std::to_string(report.findings.size() - errors) +
           " warning" + (report.findings.size() - errors == 1 ? "" : "s") + "\n";
  }
  return out;
}

std::string FormatReportJson(const CheckReport& report) {
  auto finding = [](const Finding& f) {
    std::string s = "{\"level\": ";
    s += f.level == Level::kError ? "\"error\"" : "\"warning\"";
    s += ", \"code\": " + JsonString(f.code) + ", \"file\": " + JsonString(f.file) +
         ", \"line\": " + std::to_string(f.line) + ", \"message\": " + JsonString(f.message);
    if (f.runtimeError) s += ", \"runtime_error\": " + std::to_string(f.runtimeError);
    if (!f.phase.empty()) s += ", \"phase\": " + JsonString(f.phase);
    return s + "}";
  };
  std::string out = "{\"directory\": " + JsonString(report.directory.string()) +
                    ", \"clean\": " + (report.clean() ? "true" : "false") + ", \"stops\": ";
  out += report.stop ? finding(*report.stop) : "null";
  out += ", \"findings\": [";
  for (std::size_t i = 0; i < report.findings.size(); ++i) {
    out += (i ? ",\n  " : "\n  ") + finding(report.findings[i]);
  }
  out += report.findings.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace magtool
