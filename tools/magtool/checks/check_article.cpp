// SPDX-License-Identifier: GPL-3.0-or-later
// An article file: opened from the menu with the reader's own LoadArticle,
// then its header lines, its number of body lines and each body line: cut
// length, colour markers, console controls, width on the screen.
#include <algorithm>

#include "platform/console.h"
#include "platform/video_bios.h"
#include "reader/article_file.h"
#include "reader/magazine_files.h"
#include "reader/magazine_index.h"
#include "reader/page_viewer.h"
#include "tools/magtool/base/machine_session.h"
#include "tools/magtool/checks/checker.h"

namespace magtool {

namespace {

// Takes one slot of MagazineIndex and reports what the reader would refuse, cut or show
// differently from what was written. CheckArticle has LoadsArticle open the file with the reader's
// code first, and goes on to the raw bytes, the header and the body only when that worked. Each
// body line the reader keeps passes through CheckBodyLine, which cuts it, scans its markers and,
// if no control byte was found, measures it by writing it to the text screen.
constexpr int kHeaderLines = 2;  // the author, the title
constexpr auto kTitleLength = static_cast<int>(reader::TitleLength);
constexpr auto kLineLength = static_cast<int>(reader::LineLength);

}  // namespace

void Checker::CheckArticle(int slot, int index_line) {
  const std::string name = reader::MagazineIndex.articles[slot].fileName.str();
  const std::string phase = "article " + std::to_string(slot);
  // An entry without a name has no file to blame, so its findings are filed under the index.
  const std::string file = name.empty() ? Shown(reader::IndexFileName) : Shown(name);
  if (!LoadsArticle(slot, index_line, file, phase) || name.empty()) return;
  const std::optional<Bytes> raw = RawFile(name);
  if (!raw) return;
  CheckLineEnds(*raw, file);
  const std::optional<std::vector<std::string>> lines = ReaderLinesOfFile(name);
  if (!lines) return;
  CheckArticleHeader(*lines, file);
  // A file of one line or none would give a negative count, so it is held at 0 and reported as
  // empty.
  const int body = std::max(0, static_cast<int>(lines->size()) - kHeaderLines);
  if (body == 0) Warn("empty-article", file, 0, "no body lines: the reader shows one empty page");
  if (body > reader::MaxArticleLines) {
    Fail("body-over-315", file, reader::MaxArticleLines + kHeaderLines + 1,
         std::to_string(body) + " body lines; the reader keeps " +
             std::to_string(reader::MaxArticleLines) + " and drops the " +
             std::to_string(body - reader::MaxArticleLines) + " from this line on");
  }
  Boot();
  for (int b = 1; b <= std::min(body, reader::MaxArticleLines); ++b)
    CheckBodyLine((*lines)[b + kHeaderLines - 1], b + kHeaderLines, file);
}

// Opens the article as the menu does. An entry without a file name was said
// at its index line, which the reader's stop is then given; a missing file
// is said with the line that lists it.
bool Checker::LoadsArticle(int slot, int index_line, const std::string& file,
                           const std::string& phase) {
  const auto& entry = reader::MagazineIndex.articles[slot];
  const bool loaded = Step(file, phase, [&] {
    // Every call loads over this one object. Its contents are not used here, only whether the load
    // went through.
    static reader::Article article;
    reader::LoadArticle(entry.fileName.view(), article);
  });
  if (entry.fileName.empty()) {
    if (!report_.findings.empty() && report_.findings.back().line == 0)
      report_.findings.back().line = index_line;
    return false;
  }
  // This relies on a failed Step having left its finding last in the list.
  if (!loaded && report_.findings.back().code == "missing-file") {
    report_.findings.back().message = "listed on line " + std::to_string(index_line) + " of " +
                                      Shown(reader::IndexFileName) +
                                      ", but not there: " + report_.findings.back().message;
    // stop holds a copy, so the longer message has to be copied into it as well. The file is
    // compared first, because an earlier error may already be the stop.
    if (report_.stop && report_.stop->file == file) report_.stop = report_.findings.back();
  }
  return loaded;
}

void Checker::CheckArticleHeader(const std::vector<std::string>& lines, const std::string& file) {
  // The second bound keeps a file with fewer than two lines from being read past its end.
  for (int k = 0; k < kHeaderLines && k < static_cast<int>(lines.size()); ++k) {
    if (static_cast<int>(lines[k].size()) > kTitleLength) {
      Warn(k == 0 ? "author-cut" : "title-cut", file, k + 1,
           std::string(k == 0 ? "the author " : "the title ") + Quote(lines[k]) + " has " +
               std::to_string(lines[k].size()) + " characters; the reader shows " +
               Quote(lines[k].substr(0, kTitleLength)));
    }
  }
}

void Checker::CheckBodyLine(std::string line, int line_no, const std::string& file) {
  if (static_cast<int>(line.size()) > kLineLength) {
    Warn("line-cut", file, line_no,
         std::to_string(line.size()) + " bytes; the reader keeps the first " +
             std::to_string(kLineLength) + ", up to " + Quote(line.substr(kLineLength - 10, 10)));
    // The line is a copy, so it can be cut here. Markers and width are then judged only on what
    // the reader keeps.
    line.resize(kLineLength);
  }
  // Control bytes such as backspace and line feed move the cursor, so a width taken from its
  // position would mean nothing for such a line.
  if (!CheckMarkers(line, line_no, file)) CheckLineWidth(line, line_no, file);
}

// The colour markers and their digits, and the console's control bytes;
// true when the line holds such a control.
bool Checker::CheckMarkers(const std::string& line, int line_no, const std::string& file) {
  bool controls = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const auto c = static_cast<std::uint8_t>(line[k]);
    if (c == reader::TextColourMarker || c == reader::BackgroundMarker) {
      const bool text = c == reader::TextColourMarker;
      const std::string what = text ? "text-colour marker A6h" : "background marker A7h";
      if (k + 1 == line.size()) {
        Warn("marker-at-end", file, line_no,
             "the " + what + " is the last byte of the line and does nothing");
        break;
      }
      // The byte after a marker is consumed with it, whatever it is. In A6h A6h 4 the second A6h
      // is the bad digit of the first, and the 4 is plain text.
      const auto d = static_cast<std::uint8_t>(line[++k]);
      const std::string digit = Quote(std::string(1, static_cast<char>(d)));
      const bool upper_digit = (d >= '0' && d <= '9') || (d >= 'A' && d <= 'F');
      if (text && !upper_digit) {
        // The two markers differ: a background digit may also be a lower-case a-f, which the next
        // branch lets through.
        Warn("marker-digit", file, line_no,
             "the " + what + " before " + digit +
                 (d >= 'a' && d <= 'f' ? " (a text colour takes 0-9 and upper-case A-F only)"
                                       : " (not a colour digit)") +
                 ": both bytes vanish and the colour stays");
      } else if (!text && !upper_digit && !(d >= 'a' && d <= 'f')) {
        Warn("marker-digit", file, line_no,
             "the " + what + " before " + digit +
                 " (not a colour digit): both bytes vanish and the "
                 "colour stays");
      } else if (!text) {
        // Only hex digits get here, so anything above '9' is a letter, and setting bit 20h folds
        // it to lower case. 'C' gives 12, and 12 & 7 is 4, the background reported as shown.
        const int v = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
        if (v > 7) {
          Warn("background-high", file, line_no,
               "background " + digit + " shows as " + std::to_string(v & 7) +
                   ": the text mode has 8 background colours");
        }
      }
      continue;
    }
    if (c == 0x07 || c == 0x08 || c == 0x0A) {
      controls = true;
      Warn("control-byte", file, line_no,
           std::string("byte ") + Hex2(c) + "h is the console's " +
               (c == 0x07   ? "bell"
                : c == 0x08 ? "backspace"
                            : "line feed") +
               ", not a character");
    }
  }
  return controls;
}

// How far the reader's own line writer takes the cursor.
void Checker::CheckLineWidth(const std::string& line, int line_no, const std::string& file) {
  // Stays 0 if the guarded code stops before setting it, and then no width is reported.
  int shown = 0;
  RunGuarded([&] {
    platform::BiosSetVideoMode(platform::kModeText);
    reader::WriteMarkedLine(2, line);
    // Writing starts on row 2, so every row below that adds a full row of columns. With 80
    // columns, a cursor on row 3, column 6 means 80 + 6 - 1 = 85 characters; row 3, column 1 means
    // exactly 80, which still fits.
    shown = (platform::console::WhereY() - 2) * platform::kTextColumns +
            platform::console::WhereX() - 1;
  });
  if (shown > platform::kTextColumns) {
    Warn("line-wide", file, line_no,
         std::to_string(shown) +
             " characters wide: the rest wraps onto the next row, where the "
             "next line writes over it");
  }
}

}  // namespace magtool
