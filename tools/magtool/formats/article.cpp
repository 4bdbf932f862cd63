// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/formats/article.h"

#include "platform/cp437.h"

namespace magtool {

namespace {

struct Colours {
  int fg = 15;
  int bg = 0;
  bool operator==(const Colours&) const = default;
};

constexpr Colours kPageStart{};  // every page of the reader starts white on black

char HexDigit(int v) {
  return "0123456789ABCDEF"[v & 15];
}

int HexValue(char32_t d) {
  if (d >= U'0' && d <= U'9') return static_cast<int>(d - U'0');
  if (d >= U'A' && d <= U'F') return static_cast<int>(d - U'A') + 10;
  if (d >= U'a' && d <= U'f') return static_cast<int>(d - U'a') + 10;
  return -1;
}

// The digit after a marker as the reader takes it: the text colour accepts
// 0-9 and A-F, the background also a-f; -1 when the byte changes nothing.
int MarkerValue(std::uint8_t marker, std::uint8_t next) {
  if (next >= '0' && next <= '9') return next - '0';
  if (next >= 'A' && next <= 'F') return next - 'A' + 10;
  if (marker == kBackgroundMarker && next >= 'a' && next <= 'f') return next - 'a' + 10;
  return -1;
}

bool IsMarker(std::uint8_t b) {
  return b == kTextColourMarker || b == kBackgroundMarker;
}

// Applies the markers of `bytes` to `colours` as the reader would.
void ReplayMarkers(std::string_view bytes, Colours& colours) {
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const auto b = static_cast<std::uint8_t>(bytes[k]);
    if (!IsMarker(b)) continue;
    if (k + 1 == bytes.size()) break;
    const int v = MarkerValue(b, static_cast<std::uint8_t>(bytes[++k]));
    if (v < 0) continue;
    if (b == kTextColourMarker)
      colours.fg = v;
    else
      colours.bg = v & 7;
  }
}

// Markers that bring back `running` at the start of a page whose first line
// is `line`; a colour the line sets before its first character needs none.
std::string RestoreMarkers(const Colours& running, std::string_view line) {
  bool sets_fg = false, sets_bg = false;
  for (std::size_t k = 0; k + 1 < line.size(); k += 2) {
    const auto b = static_cast<std::uint8_t>(line[k]);
    if (!IsMarker(b)) break;
    if (MarkerValue(b, static_cast<std::uint8_t>(line[k + 1])) < 0) break;
    (b == kTextColourMarker ? sets_fg : sets_bg) = true;
  }
  std::string restore;
  if (running.fg != kPageStart.fg && !sets_fg) {
    restore += static_cast<char>(kTextColourMarker);
    restore += HexDigit(running.fg);
  }
  if (running.bg != kPageStart.bg && !sets_bg) {
    restore += static_cast<char>(kBackgroundMarker);
    restore += HexDigit(running.bg);
  }
  return restore;
}

// Bytes the console or the file reader act on instead of showing a glyph.
bool IsControlByte(int byte) {
  return byte == 0x00 || byte == 0x07 || byte == 0x08 || byte == 0x0A || byte == 0x0D ||
         byte == 0x1A;
}

struct LineText {
  std::string bytes;
  int shown = 0;  // characters the line puts on the screen
};

// Where a line being converted stands, for its diagnostics.
struct LinePlace {
  const std::string& name;
  int line_no;
  Diagnostics& diagnostics;
  void Error(int column, const std::string& message) const {
    diagnostics.Error(name, line_no, column, message);
  }
};

// Converts the tag that opens at text[i] ('{', not "{{"); returns the index
// of its closing brace, or npos when the tag is not closed (the rest of the
// line is then dropped).
std::size_t ConvertTag(const std::u32string& text, std::size_t i, int column, bool body,
                       const LinePlace& place, Colours* colours, LineText& out) {
  const std::size_t close = text.find(U'}', i);
  const std::u32string tag =
      close == std::u32string::npos ? text.substr(i + 1) : text.substr(i + 1, close - i - 1);
  std::string shown_tag;
  for (char32_t t : tag) AppendUtf8(shown_tag, t);
  const bool fg = tag.size() == 4 && tag.starts_with(U"fg:");
  const bool bg = tag.size() == 4 && tag.starts_with(U"bg:");
  const bool raw = tag.size() == 7 && tag.starts_with(U"byte:");
  int value = -1;
  if (fg || bg) value = HexValue(tag[3]);
  if (raw && HexValue(tag[5]) >= 0 && HexValue(tag[6]) >= 0)
    value = HexValue(tag[5]) * 16 + HexValue(tag[6]);
  if (close == std::u32string::npos || value < 0 || (bg && value > 7) || ((fg || bg) && !body)) {
    std::string why = (fg || bg) && !body && value >= 0 && !(bg && value > 7)
                          ? "colour tags have no effect in the author and title lines"
                      : bg && value > 7
                          ? "backgrounds are 0 to 7 (8 to F show as 0 to 7)"
                          : "use {fg:0}..{fg:F}, {bg:0}..{bg:7}, {byte:HH} or {{ for a "
                            "brace";
    place.Error(column, "bad tag \"{" + shown_tag + "}\": " + why);
    return close;
  }
  if (raw) {
    if (value == 0x0D || value == 0x1A) {
      place.Error(column, "{byte:" + Hex2(value) + "} cannot be stored: the reader takes it as " +
                              (value == 0x0D ? "the end of the line" : "the end of the file"));
    } else {
      out.bytes += static_cast<char>(value);
      if (!IsMarker(static_cast<std::uint8_t>(value)) && value != 0x07 && value != 0x08 &&
          value != 0x0A)
        ++out.shown;
    }
  } else {
    out.bytes += static_cast<char>(fg ? kTextColourMarker : kBackgroundMarker);
    out.bytes += HexDigit(value);
    if (colours) (fg ? colours->fg : colours->bg) = value;
  }
  return close;
}

// Converts one character that is not part of a tag.
void ConvertCharacter(char32_t c, int column, bool body, const LinePlace& place, LineText& out) {
  if (c == U'\t') {
    place.Error(column, "a tab character: write the blanks it stands for");
    return;
  }
  const int byte = platform::UnicodeToCp437(c);
  if (byte < 0) {
    place.Error(column, "'" + Utf8(c) + "' (" + CodePointName(c) + ") is not in code page 437");
    return;
  }
  if (IsControlByte(byte)) {
    place.Error(column, "'" + Utf8(c) + "' (" + CodePointName(c) + ") is byte " + Hex2(byte) +
                            "h, which the reader takes as a control, not a character");
    return;
  }
  if (body && IsMarker(static_cast<std::uint8_t>(byte))) {
    place.Error(column, "'" + Utf8(c) +
                            "' shares its byte with a colour marker and cannot be "
                            "shown in an article's body");
    return;
  }
  out.bytes += static_cast<char>(byte);
  ++out.shown;
}

// Converts one source line. `colourTags` allows {fg:X} and {bg:X}; in a
// body line the marker bytes themselves cannot be shown.
LineText ConvertLine(std::string_view utf8, bool body, const std::string& name, int line_no,
                     Colours* colours, Diagnostics& diagnostics) {
  LineText out;
  std::u32string text;
  std::size_t bad_at = 0;
  if (!DecodeUtf8(utf8, text, &bad_at)) {
    diagnostics.Error(name, line_no, 0,
                      "not valid UTF-8 (byte " + std::to_string(bad_at + 1) + ")");
    return out;
  }
  const LinePlace place{name, line_no, diagnostics};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const int column = static_cast<int>(i) + 1;
    if (c == U'{' && i + 1 < text.size() && text[i + 1] == U'{') {
      out.bytes += '{';
      ++out.shown;
      ++i;
    } else if (c == U'{') {
      i = ConvertTag(text, i, column, body, place, colours, out);
      if (i == std::u32string::npos) break;
    } else {
      ConvertCharacter(c, column, body, place, out);
    }
  }
  return out;
}

// The source form of one byte of text; `body` writes the marker bytes raw.
void AppendSourceByte(std::string& out, std::uint8_t b, bool body) {
  if (b == '{') {
    out += "{{";
  } else if (IsControlByte(b) || (body && IsMarker(b))) {
    out += "{byte:" + Hex2(b) + "}";
  } else {
    AppendUtf8(out, platform::Cp437ToUnicode(b));
  }
}

}  // namespace

std::string PlainLineToCp437(std::string_view utf8, const std::string& name, int line,
                             Diagnostics& diagnostics) {
  return ConvertLine(utf8, false, name, line, nullptr, diagnostics).bytes;
}

std::string PlainLineFromCp437(std::string_view bytes) {
  std::string out;
  for (char b : bytes) AppendSourceByte(out, static_cast<std::uint8_t>(b), false);
  return out;
}

namespace {

// The author and title lines, converted and checked.
void ConvertHeader(const std::vector<std::string>& lines, const std::string& name,
                   Diagnostics& found, std::string (&header)[2]) {
  for (int k = 0; k < 2; ++k) {
    const char* what = k == 0 ? "the author" : "the title";
    LineText line = ConvertLine(lines[k], false, name, k + 1, nullptr, found);
    if (line.bytes.empty()) found.Warning(name, k + 1, 0, std::string(what) + " is empty");
    if (line.bytes.size() > kMaxHeaderLength) {
      found.Error(name, k + 1, 0,
                  std::string(what) + " has " + std::to_string(line.bytes.size()) +
                      " characters; the reader keeps " + std::to_string(kMaxHeaderLength));
    }
    header[k] = line.bytes;
  }
}

struct BodyLine {
  std::string bytes;
  int shown = 0;
  int source = 0;  // line of the source, 1-based
};

// The body lines after the header, each {page} filled up to a page's end.
std::vector<BodyLine> ConvertBody(const std::vector<std::string>& lines, const std::string& name,
                                  Diagnostics& found) {
  std::vector<BodyLine> body;
  Colours colours;
  std::size_t page_start = 0;  // the body line the text since the last {page} began on
  for (std::size_t n = 2; n < lines.size(); ++n) {
    const int line_no = static_cast<int>(n + 1);
    if (lines[n] == "{page}") {
      if (body.empty()) found.Error(name, line_no, 0, "{page} before any text");
      if (body.size() - page_start > kLinesPerPage) {
        found.Warning(name, line_no, 0,
                      std::to_string(body.size() - page_start) +
                          " lines since the page began: the last " +
                          std::to_string((body.size() - page_start) % kLinesPerPage) +
                          " go onto a page of their own");
      }
      while (body.size() % kLinesPerPage != 0) body.push_back({"", 0, line_no});
      page_start = body.size();
      continue;
    }
    LineText line = ConvertLine(lines[n], true, name, line_no, &colours, found);
    body.push_back({std::move(line.bytes), line.shown, line_no});
  }
  if (body.empty()) found.Warning(name, 0, 0, "no body lines: the reader shows one empty page");
  if (body.size() > kMaxBodyLines) {
    found.Error(name, body[kMaxBodyLines].source, 0,
                std::to_string(body.size()) + " body lines; the reader keeps " +
                    std::to_string(kMaxBodyLines) + " (this is line " +
                    std::to_string(kMaxBodyLines + 1) + ")");
  }
  return body;
}

// Each page's first line given the markers that bring back the colours
// running into it; then each line checked against the row and the reader.
void RestoreColoursAndCheckWidths(std::vector<BodyLine>& body, const std::string& name,
                                  Diagnostics& found) {
  Colours running;
  for (std::size_t i = 0; i < body.size(); ++i) {
    BodyLine& line = body[i];
    if (i % kLinesPerPage == 0) line.bytes.insert(0, RestoreMarkers(running, line.bytes));
    ReplayMarkers(line.bytes, running);
    if (line.shown > kScreenWidth) {
      found.Error(name, line.source, 0,
                  std::to_string(line.shown) + " characters wide; a row holds " +
                      std::to_string(kScreenWidth));
    }
    if (static_cast<int>(line.bytes.size()) > kMaxLineBytes) {
      found.Error(name, line.source, 0,
                  std::to_string(line.bytes.size()) +
                      " bytes with its colour markers; the reader keeps " +
                      std::to_string(kMaxLineBytes));
    }
  }
}

}  // namespace

EncodedArticle EncodeArticle(std::string_view source, const std::string& name,
                             Diagnostics& diagnostics) {
  const std::vector<std::string> lines = SourceLines(source);
  Diagnostics found;
  if (lines.size() < 2) {
    found.Error(name, 0, 0, "an article starts with an author line and a title line");
    diagnostics.Append(found);
    return {};
  }
  std::string header[2];
  ConvertHeader(lines, name, found, header);
  std::vector<BodyLine> body = ConvertBody(lines, name, found);
  RestoreColoursAndCheckWidths(body, name, found);
  diagnostics.Append(found);
  if (found.HasErrors()) return {};

  EncodedArticle article;
  article.bytes = header[0] + "\r\n" + header[1] + "\r\n";
  for (const BodyLine& line : body) article.bytes += line.bytes + "\r\n";
  article.body_lines = static_cast<int>(body.size());
  article.pages = (article.body_lines + kLinesPerPage - 1) / kLinesPerPage;
  return article;
}

namespace {

// The markers the encoder puts in front of a page's first line to bring the
// colours back are not part of the source: they are taken off `bytes`. When
// the page starts in the reader's colours instead, the source says so in
// `line`, and goes on in them.
void StripPageStartMarkers(std::string_view& bytes, Colours& source, std::string& line) {
  for (int take : {3, 1, 2, 0}) {  // both, text colour, background, none
    std::string prefix;
    if ((take & 1) && source.fg != kPageStart.fg) {
      prefix += static_cast<char>(kTextColourMarker);
      prefix += HexDigit(source.fg);
    } else if (take & 1) {
      continue;
    }
    if ((take & 2) && source.bg != kPageStart.bg) {
      prefix += static_cast<char>(kBackgroundMarker);
      prefix += HexDigit(source.bg);
    } else if (take & 2) {
      continue;
    }
    if (!bytes.starts_with(prefix)) continue;
    if (RestoreMarkers(source, bytes.substr(prefix.size())) != prefix) continue;
    bytes.remove_prefix(prefix.size());
    return;
  }
  const std::string reset = RestoreMarkers(source, bytes);
  if (reset.find(static_cast<char>(kTextColourMarker)) != std::string::npos) {
    line += std::string("{fg:") + HexDigit(kPageStart.fg) + "}";
    source.fg = kPageStart.fg;
  }
  if (reset.find(static_cast<char>(kBackgroundMarker)) != std::string::npos) {
    line += std::string("{bg:") + HexDigit(kPageStart.bg) + "}";
    source.bg = kPageStart.bg;
  }
}

// The source form of a body line's bytes, its markers as tags where a tag
// says the same; `source` follows the colours.
void AppendDecodedBytes(std::string_view bytes, Colours& source, std::string& line) {
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const auto b = static_cast<std::uint8_t>(bytes[k]);
    if (IsMarker(b) && k + 1 < bytes.size()) {
      const auto next = static_cast<std::uint8_t>(bytes[k + 1]);
      const int v = MarkerValue(b, next);
      const bool canonical = v >= 0 && (next <= '9' || (next >= 'A' && next <= 'F')) &&
                             (b == kTextColourMarker || v <= 7);
      if (canonical) {
        line += std::string(b == kTextColourMarker ? "{fg:" : "{bg:") + HexDigit(v) + "}";
        (b == kTextColourMarker ? source.fg : source.bg) = v;
        ++k;
        continue;
      }
      // Any other digit: the byte as it stands, and the reader's effect.
      if (v >= 0) {
        if (b == kTextColourMarker)
          source.fg = v;
        else
          source.bg = v & 7;
      }
    }
    AppendSourceByte(line, b, true);
  }
}

}  // namespace

std::string DecodeArticle(const std::vector<std::string>& lines, const std::string& name,
                          Diagnostics& diagnostics) {
  std::string out;
  for (int k = 0; k < 2; ++k) {
    const std::string line = k < static_cast<int>(lines.size()) ? lines[k] : std::string();
    if (line.size() > kMaxHeaderLength) {
      diagnostics.Warning(name, k + 1, 0,
                          std::to_string(line.size()) + " characters; the reader shows the first " +
                              std::to_string(kMaxHeaderLength));
    }
    out += PlainLineFromCp437(line) + "\n";
  }
  std::vector<std::string> body;
  if (lines.size() > 2) body.assign(lines.begin() + 2, lines.end());

  Colours source;  // the colours in force in the source, across pages
  for (std::size_t first = 0; first < body.size(); first += kLinesPerPage) {
    const std::size_t end = std::min(body.size(), first + kLinesPerPage);
    // Every page but the last ends in {page}, which stands for the empty
    // lines that close it.
    std::size_t last = end;
    if (end < body.size()) {
      while (last > first && body[last - 1].empty()) --last;
    }
    for (std::size_t i = first; i < last; ++i) {
      const int line_no = static_cast<int>(i) + 3;
      std::string_view bytes = body[i];
      if (bytes.size() > kMaxLineBytes) {
        diagnostics.Warning(name, line_no, 0,
                            std::to_string(bytes.size()) + " bytes; the reader keeps the first " +
                                std::to_string(kMaxLineBytes));
      }
      std::string line;
      if (i == first) StripPageStartMarkers(bytes, source, line);
      AppendDecodedBytes(bytes, source, line);
      out += line + "\n";
    }
    if (end < body.size()) out += "{page}\n";
  }
  return out;
}

}  // namespace magtool
