// make_sample_issue ROOT
//
// Rebuilds the sample issue in ROOT/examples/issue1/res2/ from its sources in
// ROOT/examples/issue1-src/:
//
//   kormalin.ini       the index, written in UTF-8; copied in code page 437 with
//                      CR LF line ends after its article list has been checked
//   articles/NAME.txt  one per "Title <NAME.TXT" line of the index: author line,
//                      title line, body lines with colour tags (below)
//
// and draws the contents screen (kormali2.bin) and the intro picture named in
// the index. Nothing depends on the clock or the machine: every run writes the
// same bytes.
//
// Article markup: {fg:X} sets the text colour (hex digit 0-F), {bg:X} the
// background (0-7); they become the reader's two-byte markers A6h/A7h + digit.
// "{{" is a literal "{". A line holding only {page} starts a new page. A colour
// holds until it is changed, across page breaks too: the reader starts every
// page white on black, so a page that begins in other colours gets markers
// that restore them in front of its first line.
//
// Every character must exist in code page 437; one that does not, a line that
// is too long, or anything else the reader would show differently from what
// the source says, stops the generator with the file and line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "tools/sample/intro_picture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLinesPerPage = 23;
constexpr int kMaxBodyLines = 315;
constexpr int kMaxShownWidth = 80;    // a wider line wraps onto the next row
constexpr int kMaxLineBytes = 120;    // the reader keeps this much of a line
constexpr int kMaxHeaderLength = 20;  // author, article title and menu title
constexpr int kMaxArticles = 12;
constexpr std::uint8_t kTextColourMarker = 0xA6;
constexpr std::uint8_t kBackgroundMarker = 0xA7;

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Where {
  std::string file;
  int line = 0;
  std::string Say(const std::string& what) const {
    return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what;
  }
};

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path.string() + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw SourceError(path.string() + ": cannot be written");
}

std::string CodePointName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

std::string EncodeUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Strict UTF-8: overlong forms, surrogates and stray bytes are errors.
std::u32string DecodeUtf8(std::string_view text, const Where& where) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07;
    } else {
      throw SourceError(where.Say("not valid UTF-8"));
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) throw SourceError(where.Say("UTF-8 sequence cut short"));
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw SourceError(where.Say("not valid UTF-8"));
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      throw SourceError(where.Say("not valid UTF-8"));
    out += c;
    i += extra + 1;
  }
  return out;
}

// A source file as lines of text: LF or CR LF ends a line; a final line end
// adds no empty line; a leading byte-order mark is dropped.
std::vector<std::string> SourceLines(const std::string& text) {
  std::string_view rest = text;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::vector<std::string> lines;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

// The code page 437 byte of one character of text that the reader prints
// through its console. Bytes that the console or the file reader treat as
// controls (bell, backspace, line feed, carriage return, end of file) have no
// place in such text, nor does NUL.
std::uint8_t PrintableByte(char32_t c, const Where& where) {
  const int byte = platform::UnicodeToCp437(c);
  if (byte < 0) {
    throw SourceError(
        where.Say("'" + EncodeUtf8(c) + "' (" + CodePointName(c) + ") is not in code page 437"));
  }
  switch (byte) {
    case 0x00:
    case 0x07:
    case 0x08:
    case 0x0A:
    case 0x0D:
    case 0x1A:
      throw SourceError(where.Say(CodePointName(c) + " would be the control byte " +
                                  std::to_string(byte) + " of code page 437"));
    default:
      return static_cast<std::uint8_t>(byte);
  }
}

// Plain text (no markup) in code page 437, with its length in characters.
std::string PlainCp437(std::string_view utf8, const Where& where) {
  std::string out;
  for (char32_t c : DecodeUtf8(utf8, where)) {
    if (c == U'\t') throw SourceError(where.Say("tab characters are not allowed"));
    out += static_cast<char>(PrintableByte(c, where));
  }
  return out;
}

char HexDigit(int v) {
  return "0123456789ABCDEF"[v];
}

// ---- articles -------------------------------------------------------------

struct Colours {
  int fg = 15;
  int bg = 0;
  bool operator==(const Colours&) const = default;
};

constexpr Colours kPageStart{};  // every page of the reader starts white on black

struct BodyLine {
  std::string bytes;
  int shown = 0;
  Where where;
};

// Converts one body line; `colours` holds the colours in force and is left as
// the line's tags set them.
BodyLine ConvertBodyLine(std::string_view utf8, Colours& colours, const Where& where) {
  const std::u32string text = DecodeUtf8(utf8, where);
  BodyLine line;
  line.where = where;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'{') {
      if (i + 1 < text.size() && text[i + 1] == U'{') {
        line.bytes += '{';
        ++line.shown;
        ++i;
        continue;
      }
      const std::size_t close = text.find(U'}', i);
      const std::u32string tag =
          text.substr(i + 1, close == std::u32string::npos ? 0 : close - i - 1);
      const bool fg = tag.size() == 4 && tag.starts_with(U"fg:");
      const bool bg = tag.size() == 4 && tag.starts_with(U"bg:");
      int value = -1;
      if (fg || bg) {
        const char32_t d = tag[3];
        if (d >= U'0' && d <= U'9') value = static_cast<int>(d - U'0');
        if (d >= U'A' && d <= U'F') value = static_cast<int>(d - U'A') + 10;
        if (d >= U'a' && d <= U'f') value = static_cast<int>(d - U'a') + 10;
      }
      if (close == std::u32string::npos || value < 0 || (bg && value > 7)) {
        std::string shownTag;
        for (char32_t t : text.substr(i, close == std::u32string::npos ? 12 : close - i + 1))
          shownTag += EncodeUtf8(t);
        throw SourceError(where.Say("bad tag \"" + shownTag +
                                    "\": use {fg:0}..{fg:F}, {bg:0}..{bg:7} or {{ for a brace"));
      }
      line.bytes += static_cast<char>(fg ? kTextColourMarker : kBackgroundMarker);
      line.bytes += HexDigit(value);
      (fg ? colours.fg : colours.bg) = value;
      i = close;
      continue;
    }
    if (c == U'\t') throw SourceError(where.Say("tab characters are not allowed"));
    const std::uint8_t byte = PrintableByte(c, where);
    if (byte == kTextColourMarker || byte == kBackgroundMarker) {
      throw SourceError(where.Say("'" + EncodeUtf8(c) +
                                  "' shares its byte with a colour marker and cannot be shown"));
    }
    line.bytes += static_cast<char>(byte);
    ++line.shown;
  }
  return line;
}

struct ArticleFile {
  std::string bytes;
  int bodyLines = 0;
  int pages = 0;
};

std::string HeaderLine(const std::string& utf8, const Where& where, std::string_view what) {
  std::string bytes = PlainCp437(utf8, where);
  if (bytes.empty()) throw SourceError(where.Say(std::string(what) + " is empty"));
  if (bytes.size() > kMaxHeaderLength) {
    throw SourceError(where.Say(std::string(what) + " has " + std::to_string(bytes.size()) +
                                " characters; the reader shows " +
                                std::to_string(kMaxHeaderLength)));
  }
  return bytes;
}

ArticleFile ConvertArticle(const fs::path& source) {
  const std::vector<std::string> lines = SourceLines(ReadWholeFile(source));
  const std::string name = source.filename().string();
  if (lines.size() < 3) throw SourceError(name + ": needs an author, a title and a body");
  const std::string author = HeaderLine(lines[0], {name, 1}, "the author");
  const std::string title = HeaderLine(lines[1], {name, 2}, "the title");

  std::vector<BodyLine> body;
  Colours colours;
  for (std::size_t n = 2; n < lines.size(); ++n) {
    const Where where{name, static_cast<int>(n + 1)};
    if (lines[n] == "{page}") {
      if (body.empty()) throw SourceError(where.Say("{page} before any text"));
      while (body.size() % kLinesPerPage != 0) body.push_back({"", 0, where});
      continue;
    }
    body.push_back(ConvertBodyLine(lines[n], colours, where));
  }
  // Trailing empty lines would only add blank rows or a blank last page.
  while (!body.empty() && body.back().bytes.empty()) body.pop_back();
  if (body.empty()) throw SourceError(name + ": the article has no body");
  if (body.size() > kMaxBodyLines) {
    throw SourceError(name + ": " + std::to_string(body.size()) + " body lines; at most " +
                      std::to_string(kMaxBodyLines) + " fit");
  }

  // Replay the colours line by line to find what each page starts in.
  Colours running;
  for (std::size_t i = 0; i < body.size(); ++i) {
    BodyLine& line = body[i];
    if (i % kLinesPerPage == 0 && !(running == kPageStart)) {
      // Markers that open the line, before its first shown character, make a
      // restore of the same colour needless.
      bool setsFg = false, setsBg = false;
      for (std::size_t k = 0; k + 1 < line.bytes.size(); k += 2) {
        const auto b = static_cast<std::uint8_t>(line.bytes[k]);
        if (b == kTextColourMarker) {
          setsFg = true;
        } else if (b == kBackgroundMarker) {
          setsBg = true;
        } else {
          break;
        }
      }
      std::string restore;
      if (running.fg != kPageStart.fg && !setsFg) {
        restore += static_cast<char>(kTextColourMarker);
        restore += HexDigit(running.fg);
      }
      if (running.bg != kPageStart.bg && !setsBg) {
        restore += static_cast<char>(kBackgroundMarker);
        restore += HexDigit(running.bg);
      }
      line.bytes.insert(0, restore);
    }
    for (std::size_t k = 0; k + 1 < line.bytes.size(); ++k) {
      const auto b = static_cast<std::uint8_t>(line.bytes[k]);
      if (b != kTextColourMarker && b != kBackgroundMarker) continue;
      const char d = line.bytes[k + 1];
      const int v = d <= '9' ? d - '0' : d - 'A' + 10;
      (b == kTextColourMarker ? running.fg : running.bg) = v;
      ++k;
    }
    if (line.shown > kMaxShownWidth) {
      throw SourceError(line.where.Say(std::to_string(line.shown) + " characters wide; at most " +
                                       std::to_string(kMaxShownWidth) + " fit a row"));
    }
    if (static_cast<int>(line.bytes.size()) > kMaxLineBytes) {
      throw SourceError(line.where.Say(std::to_string(line.bytes.size()) +
                                       " bytes with its colour markers; the reader keeps " +
                                       std::to_string(kMaxLineBytes)));
    }
  }

  ArticleFile file;
  file.bytes = author + "\r\n" + title + "\r\n";
  for (const BodyLine& line : body) file.bytes += line.bytes + "\r\n";
  file.bodyLines = static_cast<int>(body.size());
  file.pages = (file.bodyLines + kLinesPerPage - 1) / kLinesPerPage;
  return file;
}

// ---- index ----------------------------------------------------------------

struct IndexEntry {
  std::string menuTitle;  // code page 437
  std::string fileName;
};

struct IssueIndex {
  std::string bytes;  // the file as the reader gets it
  std::string introPicture;
  std::string musicModule;
  std::vector<IndexEntry> articles;
};

// DOS 8.3 name: one to eight characters, a dot, one to three, no path.
bool IsShortName(std::string_view name, bool upperOnly) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 8) return false;
  const std::size_t extension = name.size() - dot - 1;
  if (extension == 0 || extension > 3) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == dot) continue;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                    (!upperOnly && c >= 'a' && c <= 'z');
    if (!ok) return false;
  }
  return true;
}

// Reads the index source with the reader's own rules for keywords and values,
// and insists on the plain form of every article line, so that what the reader
// takes from it is exactly what is written.
IssueIndex ConvertIndex(const fs::path& source) {
  const std::vector<std::string> lines = SourceLines(ReadWholeFile(source));
  const std::string name = source.filename().string();
  IssueIndex index;
  std::vector<std::string> converted;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Where where{name, static_cast<int>(n + 1)};
    std::string bytes = PlainCp437(lines[n], where);
    if (bytes.size() > kMaxLineBytes) throw SourceError(where.Say("line longer than 120 bytes"));
    converted.push_back(std::move(bytes));
  }
  bool inList = false, listDone = false;
  for (std::size_t n = 0; n < converted.size(); ++n) {
    const Where where{name, static_cast<int>(n + 1)};
    const std::string& line = converted[n];
    if (inList) {
      if (line == "[fin_articulos]") {
        inList = false;
        listDone = true;
        continue;
      }
      const std::size_t lt = line.find('<');
      if (lt == std::string::npos || lt < 2 || line[lt - 1] != ' ')
        throw SourceError(where.Say("an article line reads \"Title <NAME.TXT\""));
      IndexEntry entry{line.substr(0, lt - 1), line.substr(lt + 1)};
      const std::string& t = entry.menuTitle;
      if (t.front() == ' ' || t.back() == ' ' || t.find("  ") != std::string::npos)
        throw SourceError(where.Say("the reader would squeeze the blanks of this title"));
      if (t.size() > kMaxHeaderLength)
        throw SourceError(where.Say("menu title longer than 20 characters"));
      if (!IsShortName(entry.fileName, true))
        throw SourceError(where.Say("\"" + entry.fileName + "\" is not an upper-case 8.3 name"));
      for (const IndexEntry& other : index.articles) {
        if (other.fileName == entry.fileName) throw SourceError(where.Say("article listed twice"));
      }
      index.articles.push_back(std::move(entry));
      if (index.articles.size() > kMaxArticles)
        throw SourceError(where.Say("more than 12 articles"));
      continue;
    }
    if (line.starts_with("#")) continue;
    const bool intro = line == "[intro_img]";
    if (intro || line == "[sound]") {
      if (n + 1 >= converted.size()) throw SourceError(where.Say("the value line is missing"));
      const std::string& value = converted[++n];
      if (!IsShortName(value, false))
        throw SourceError(Where{name, static_cast<int>(n + 1)}.Say("not an 8.3 file name"));
      (intro ? index.introPicture : index.musicModule) = value;
      continue;
    }
    if (line == "[articulos]") {
      if (listDone) throw SourceError(where.Say("a second article list"));
      inList = true;
    }
  }
  if (inList) throw SourceError(name + ": the article list has no [fin_articulos]");
  if (index.articles.empty()) throw SourceError(name + ": no articles");
  if (index.introPicture.empty()) throw SourceError(name + ": no [intro_img]");
  if (index.musicModule.empty()) throw SourceError(name + ": no [sound]");
  for (const std::string& line : converted) index.bytes += line + "\r\n";
  return index;
}

// ---- contents screen --------------------------------------------------------

constexpr std::uint8_t Attr(int fg, int bg) {
  return static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 15));
}

enum Colour {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite
};

struct FrameStyle {
  char32_t topLeft, top, topRight, side, bottomLeft, bottomRight;
};
constexpr FrameStyle kDouble{U'╔', U'═', U'╗', U'║', U'╚', U'╝'};
constexpr FrameStyle kSingle{U'┌', U'─', U'┐', U'│', U'└', U'┘'};

// The 80x25 text screen, columns and rows counted from 1.
class TextScreen {
 public:
  TextScreen() : cells_(4000, 0) { Fill(1, 1, 80, 25, U' ', Attr(kLightGrey, kBlack)); }

  void Put(int col, int row, char32_t ch, std::uint8_t attr) {
    if (col < 1 || col > 80 || row < 1 || row > 25)
      throw SourceError("contents screen: cell off screen");
    const int byte = platform::UnicodeToCp437(ch);
    if (byte < 0)
      throw SourceError("contents screen: " + CodePointName(ch) + " is not in code page 437");
    const std::size_t at = ((row - 1) * 80 + (col - 1)) * 2;
    cells_[at] = static_cast<char>(byte);
    cells_[at + 1] = static_cast<char>(attr);
  }
  void Write(int col, int row, std::string_view utf8, std::uint8_t attr) {
    for (char32_t c : DecodeUtf8(utf8, {"contents screen", 0})) Put(col++, row, c, attr);
  }
  void WriteCentred(int left, int right, int row, std::string_view utf8, std::uint8_t attr) {
    const int width = static_cast<int>(DecodeUtf8(utf8, {"contents screen", 0}).size());
    Write(left + (right - left + 1 - width) / 2, row, utf8, attr);
  }
  void Fill(int c1, int r1, int c2, int r2, char32_t ch, std::uint8_t attr) {
    for (int r = r1; r <= r2; ++r) {
      for (int c = c1; c <= c2; ++c) Put(c, r, ch, attr);
    }
  }
  void Frame(int c1, int r1, int c2, int r2, const FrameStyle& s, std::uint8_t attr) {
    Put(c1, r1, s.topLeft, attr);
    Put(c2, r1, s.topRight, attr);
    Put(c1, r2, s.bottomLeft, attr);
    Put(c2, r2, s.bottomRight, attr);
    for (int c = c1 + 1; c < c2; ++c) {
      Put(c, r1, s.top, attr);
      Put(c, r2, s.top, attr);
    }
    for (int r = r1 + 1; r < r2; ++r) {
      Put(c1, r, s.side, attr);
      Put(c2, r, s.side, attr);
    }
  }
  const std::string& bytes() const { return cells_; }

 private:
  std::string cells_;
};

// Block capitals, five rows tall, for the banner.
struct BigGlyph {
  char ch;
  const char* rows[5];
};
constexpr BigGlyph kBigFont[] = {
    {'K', {"#...#", "#..#.", "###..", "#..#.", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "####.", "#..#.", "#...#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'A', {".###.", "#...#", "#####", "#...#", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#####"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#.."}},
    {'#', {".#.#.", "#####", ".#.#.", "#####", ".#.#."}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
};

int BigTextWidth(std::string_view text) {
  int width = -1;
  for (char ch : text) {
    if (ch == ' ') {
      width += 3;
      continue;
    }
    for (const BigGlyph& g : kBigFont) {
      if (g.ch == ch) width += static_cast<int>(std::string_view(g.rows[0]).size()) + 1;
    }
  }
  return width;
}

// Draws block capitals with a colour per row and a shaded shadow one cell
// down and to the right, where it falls on the given background.
void DrawBigText(TextScreen& s, int col, int row, std::string_view text, const int (&rowColours)[5],
                 std::uint8_t background, std::uint8_t shadow) {
  std::vector<std::pair<int, int>> cells;
  int x = col;
  for (char ch : text) {
    if (ch == ' ') {
      x += 3;
      continue;
    }
    const BigGlyph* glyph = nullptr;
    for (const BigGlyph& g : kBigFont) {
      if (g.ch == ch) glyph = &g;
    }
    if (glyph == nullptr) throw SourceError(std::string("banner font has no '") + ch + "'");
    const int width = static_cast<int>(std::string_view(glyph->rows[0]).size());
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < width; ++c) {
        if (glyph->rows[r][c] == '#') cells.emplace_back(x + c, row + r);
      }
    }
    x += width + 1;
  }
  for (auto [c, r] : cells) s.Put(c + 1, r + 1, U'░', shadow);
  for (auto [c, r] : cells) s.Put(c, r, U'█', Attr(rowColours[r - row], background >> 4));
}

// A small sunset in half-block "pixels", two to a cell and nearly square
// (9 dots wide, 8 high), in the 16 text colours.
int MiniSunsetPixel(int x, int y, int width, int height) {
  const int horizon = height * 9 / 14;
  const double cx = (width - 1) / 2.0;
  if (y < horizon) {
    const double dx = (x - cx) * 9.0 / 8.0, dy = y - (horizon - 0.5);
    const bool sun = dx * dx + dy * dy < 6.3 * 6.3;
    const int hill = static_cast<int>(1.2 + 1.4 * std::sin(x * 0.37 + 0.5) + std::sin(x * 1.1));
    if (y >= horizon - hill && std::abs(x - cx) > 7) return kBlack;
    if (sun) {
      const int fromBottom = horizon - 1 - y;
      if (fromBottom < 3 && fromBottom % 2 == 1) return kRed;  // the sun's stripes
      return y < horizon - 3 ? kYellow : kLightRed;
    }
    if (y < 2) return kBlue;
    if (y < 5) return kMagenta;
    return kRed;
  }
  // The floor: rows closer together towards the horizon, lines converging.
  const int dy = y - horizon + 1;
  if (dy == 1 || dy == 3 || dy == 6) return kLightMagenta;
  const double spread = (x - cx) / (dy + 0.5);
  return std::abs(std::fmod(std::abs(spread) + 1.2, 2.4) - 1.2) < 0.45 ? kMagenta : kBlack;
}

void DrawHalfBlockPicture(TextScreen& s, int col, int row, int width, int rows) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < width; ++c) {
      const int top = MiniSunsetPixel(c, 2 * r, width, 2 * rows);
      const int bottom = MiniSunsetPixel(c, 2 * r + 1, width, 2 * rows);
      // A background colour can only be 0-7: put the brighter one in front.
      if (top == bottom) {
        s.Put(col + c, row + r, U'█', Attr(top, kBlack));
      } else if (bottom < 8) {
        s.Put(col + c, row + r, U'▀', Attr(top, bottom));
      } else if (top < 8) {
        s.Put(col + c, row + r, U'▄', Attr(bottom, top));
      } else {
        s.Put(col + c, row + r, U'▀', Attr(top, bottom & 7));
      }
    }
  }
}

// A twisted bar, the effect of the companion program, at half-cell width
// (▌ and ▐ split a cell between two colours): the wider a face, the more it
// faces the viewer and the brighter it is drawn.
void DrawTextTwister(TextScreen& s, int col, int row, int width, int rows) {
  static constexpr int kCool[] = {kBlue, kCyan, kLightCyan};
  static constexpr int kWarm[] = {kRed, kLightRed, kYellow};
  const int halves = 2 * width;
  const double centre = halves / 2.0;
  const double corner = halves / 2.0 - 0.5;  // distance of an edge from the axis
  for (int r = 0; r < rows; ++r) {
    const double angle = 0.27 * r + 0.35 * std::sin(r * 0.5);
    std::vector<int> colour(halves, kBlack);
    for (int k = 0; k < 4; ++k) {
      const double a = centre + corner * std::sin(angle + k * std::numbers::pi / 2);
      const double b = centre + corner * std::sin(angle + (k + 1) * std::numbers::pi / 2);
      if (b <= a) continue;                                            // turned away
      const double facing = (b - a) / (corner * std::numbers::sqrt2);  // 1 when square on
      const int level = std::clamp(static_cast<int>(facing * facing * 3.0), 0, 2);
      const int c = (k % 2 == 0 ? kCool : kWarm)[level];
      for (int h = static_cast<int>(std::lround(a)); h < static_cast<int>(std::lround(b)); ++h)
        colour[std::clamp(h, 0, halves - 1)] = c;
    }
    for (int cell = 0; cell < width; ++cell) {
      const int left = colour[2 * cell], right = colour[2 * cell + 1];
      if (left == right) {
        s.Put(col + cell, row + r, U'█', Attr(left, kBlack));
      } else if (right < 8) {
        s.Put(col + cell, row + r, U'▌', Attr(left, right));
      } else if (left < 8) {
        s.Put(col + cell, row + r, U'▐', Attr(right, left));
      } else {
        s.Put(col + cell, row + r, U'▌', Attr(left, right & 7));
      }
    }
  }
}

std::string DrawContentsScreen(const IssueIndex& index) {
  TextScreen s;
  // Textured ground.
  s.Fill(1, 1, 80, 25, U'░', Attr(kBlue, kBlack));

  // Banner: rows 1 to 8, the name in block capitals with "#1" beside it.
  s.Fill(2, 2, 79, 7, U' ', Attr(kWhite, kBlack));
  s.Frame(1, 1, 80, 8, kDouble, Attr(kLightCyan, kBlack));
  const std::string name = "KORMALINTA";
  const std::string number = "#1";
  const int nameWidth = BigTextWidth(name), numberWidth = BigTextWidth(number);
  const int bannerLeft = (80 - (nameWidth + 4 + numberWidth)) / 2 + 1;
  static constexpr int kNameRows[5] = {kWhite, kLightCyan, kLightCyan, kCyan, kBlue};
  static constexpr int kNumberRows[5] = {kYellow, kYellow, kLightRed, kLightRed, kRed};
  DrawBigText(s, bannerLeft, 2, name, kNameRows, Attr(kWhite, kBlack), Attr(kBlue, kBlack));
  DrawBigText(s, bannerLeft + nameWidth + 4, 2, number, kNumberRows, Attr(kWhite, kBlack),
              Attr(kRed, kBlack));
  s.WriteCentred(1, 80, 8, "╡ la revista en disco para tu PC · número 1 ╞",
                 Attr(kLightCyan, kBlack));
  s.WriteCentred(1, 80, 8, " la revista en disco para tu PC · número 1 ", Attr(kYellow, kBlack));

  // Menu panel: the reader writes the titles white on black centred on column
  // 27 of rows 11 to 22; the panel is black there so a title of any length
  // sits on it cleanly.
  s.Fill(14, 10, 39, 23, U' ', Attr(kWhite, kBlack));
  s.Frame(14, 10, 39, 23, kDouble, Attr(kLightRed, kBlack));
  s.WriteCentred(14, 39, 10, "╡ SUMARIO ╞", Attr(kLightRed, kBlack));
  s.WriteCentred(14, 39, 10, " SUMARIO ", Attr(kYellow, kBlack));
  for (std::size_t k = 0; k < index.articles.size(); ++k) {
    const int row = 11 + static_cast<int>(k);
    s.Put(15, row, U'·', Attr(kDarkGrey, kBlack));
    s.Put(38, row, U'·', Attr(kDarkGrey, kBlack));
  }
  if (index.articles.size() < 12)
    s.WriteCentred(15, 38, 22, "─── ↑↓ y ENTER ───", Attr(kDarkGrey, kBlack));

  // Left strip: a twisted bar.
  s.Fill(3, 10, 11, 23, U' ', Attr(kWhite, kBlack));
  s.Frame(2, 10, 12, 23, kSingle, Attr(kBlue, kBlack));
  DrawTextTwister(s, 3, 11, 9, 12);

  // Right window: a small picture and how to read the magazine.
  s.Fill(42, 10, 79, 23, U' ', Attr(kLightGrey, kBlack));
  s.Frame(42, 10, 79, 23, kSingle, Attr(kLightMagenta, kBlack));
  s.WriteCentred(42, 79, 10, "┤ en este número ├", Attr(kLightMagenta, kBlack));
  s.WriteCentred(42, 79, 10, " en este número ", Attr(kWhite, kBlack));
  DrawHalfBlockPicture(s, 44, 11, 34, 6);
  s.Write(44, 18, "Modo texto, paleta VGA, música FM", Attr(kLightCyan, kBlack));
  s.Write(44, 19, "y el efecto twister, explicados.", Attr(kLightCyan, kBlack));
  s.Write(44, 21, "En un artículo, las flechas pasan", Attr(kLightGrey, kBlack));
  s.Write(44, 22, "página y ESC vuelve aquí.", Attr(kLightGrey, kBlack));

  // Help line.
  s.Fill(1, 25, 80, 25, U' ', Attr(kBlack, kCyan));
  s.Write(3, 25, "↑↓", Attr(kYellow, kCyan));
  s.Write(6, 25, "elegir", Attr(kBlack, kCyan));
  s.Write(15, 25, "ENTER", Attr(kYellow, kCyan));
  s.Write(21, 25, "leer", Attr(kBlack, kCyan));
  s.Write(28, 25, "ESC", Attr(kYellow, kCyan));
  s.Write(32, 25, "salir", Attr(kBlack, kCyan));
  s.Write(64, 25, "KORMALINTA #1", Attr(kWhite, kCyan));
  return s.bytes();
}

// ---- the issue --------------------------------------------------------------

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

int Run(const fs::path& root) {
  const fs::path source = root / "examples" / "issue1-src";
  const fs::path output = root / "examples" / "issue1" / "res2";
  if (!fs::is_directory(source)) throw SourceError(source.string() + ": no such directory");
  fs::create_directories(output);

  const IssueIndex index = ConvertIndex(source / "kormalin.ini");

  // Every article source must be listed, and every listed article must exist.
  std::set<std::string> listed;
  for (const IndexEntry& entry : index.articles) listed.insert(Lower(entry.fileName));
  for (const auto& item : fs::directory_iterator(source / "articles")) {
    const std::string file = item.path().filename().string();
    if (item.path().extension() == ".txt" && !listed.contains(file))
      throw SourceError("articles/" + file + ": not listed in kormalin.ini");
  }

  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  files.emplace_back("kormalin.ini", index.bytes);
  for (const IndexEntry& entry : index.articles) {
    const ArticleFile article = ConvertArticle(source / "articles" / Lower(entry.fileName));
    std::printf("%-12s %3d lines %2d pages\n", entry.fileName.c_str(), article.bodyLines,
                article.pages);
    files.emplace_back(entry.fileName, article.bytes);
  }
  files.emplace_back("kormali2.bin", DrawContentsScreen(index));

  const sample::PcxFile pcx = sample::EncodePcx(sample::DrawIntroPicture());
  if (pcx.pixelDataSize > 65535) throw SourceError("intro picture: pixel data over 65535 bytes");
  std::printf("%-12s %zu bytes of coded pixels\n", index.introPicture.c_str(), pcx.pixelDataSize);
  files.emplace_back(index.introPicture, std::string(pcx.bytes.begin(), pcx.bytes.end()));

  for (const auto& [file, bytes] : files) WriteWholeFile(output / file, bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_issue REPOSITORY_ROOT\n");
    return 2;
  }
  try {
    return Run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_issue: %s\n", e.what());
    return 1;
  }
}
