// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/page_viewer.h"

#include "platform/console.h"
#include "platform/vga_state.h"
#include "platform/video_bios.h"

namespace reader {

namespace console = platform::console;

namespace {

constexpr std::uint8_t KeyEsc = 27;
constexpr std::uint8_t ScanUp = 0x48, ScanLeft = 0x4B, ScanRight = 0x4D, ScanDown = 0x50;

constexpr int FirstPageRow = 2;
constexpr int StatusRow = 25;
constexpr int CounterColumn = 65;

constexpr std::string_view Banner = "\xFA\xFE KORMALINTA #1 \xFE\xFA";
constexpr std::string_view StatusText =
    "Por :                                                    Pag :";
static_assert(Banner.size() == 19 && StatusText.size() == 62);

// An article without body lines is shown as one empty page.
std::uint16_t PagesShown(const Article& article) {
  return article.pageCount == 0 ? 1 : article.pageCount;
}

std::uint8_t* TextScreen() {
  return platform::SegmentMemory(platform::kTextSegment);
}

}  // namespace

void ViewArticle(std::string_view name) {
  std::uint8_t page = 1;
  Article article;
  LoadArticle(name, article);
  DrawArticleFrame(article);
  ShowPage(page, article);

  std::uint8_t key;
  do {
    key = console::ReadKey();
    bool arrow = false;
    if (key == 0) {
      key = console::ReadKey();
      if (key == ScanDown || key == ScanRight) {
        ++page;
        arrow = true;
      }
      if (key == ScanUp || key == ScanLeft) {
        --page;
        arrow = true;
      }
    }
    // Upper limit first, so that an article without pages stays on page 1.
    if (page > PagesShown(article)) page = static_cast<std::uint8_t>(PagesShown(article));
    if (page == 0) page = 1;
    if (arrow) ShowPage(page, article);
    // Esc, or an extended key with scan code 1Bh: the code read last decides.
  } while (key != KeyEsc);
}

void DrawArticleFrame(const Article& article) {
  const std::uint8_t saved = console::TextAttribute();

  console::SetTextColour(14);
  console::SetBackgroundColour(1);
  PaintRowAttribute(1);
  PaintRowAttribute(StatusRow);
  console::GotoXY(2, 1);
  console::Write(Banner);

  console::SetTextColour(7);
  console::GotoXY(2, StatusRow);
  console::Write(StatusText);

  console::SetTextColour(15);
  console::GotoXY(8, StatusRow);
  console::Write(article.author);

  // L + 8 characters that always end at column 79.
  console::GotoXY(72 - static_cast<int>(article.title.size()), 1);
  console::Write("-=[ ");
  console::Write(article.title);
  console::Write(" ]=-");

  console::SetTextAttribute(saved);
}

void ShowPage(std::uint8_t page, const Article& article) {
  const std::uint8_t saved = console::TextAttribute();
  const std::uint16_t pages = PagesShown(article);

  const int first = (page - 1) * LinesPerPage + 1;
  ClearPageArea();
  // A full page, or the last one, which ends with line `lineCount`.
  const int last = page < pages ? first + LinesPerPage - 1 : article.lineCount;
  for (int line = first; line <= last; ++line) {
    WriteMarkedLine(FirstPageRow + (line - first), article.lines[line]);
  }

  // The two blanks wipe what a longer counter left behind.
  console::SetTextColour(15);
  console::SetBackgroundColour(1);
  console::GotoXY(CounterColumn, StatusRow);
  console::WriteNumber(page);
  console::Write("/");
  console::WriteNumber(pages);
  console::Write("  ");

  console::SetTextAttribute(saved);
}

void ClearPageArea() {
  std::uint8_t* screen = TextScreen();
  for (int row = FirstPageRow; row < FirstPageRow + LinesPerPage; ++row) {
    for (int column = 1; column <= platform::kTextColumns; ++column) {
      const int cell = platform::TextCellOffset(column, row);
      screen[cell] = ' ';
      screen[cell + 1] = 0x07;
    }
  }
}

void WriteMarkedLine(int row, std::string_view line) {
  console::GotoXY(1, row);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(line[i]);
    if (byte != TextColourMarker && byte != BackgroundMarker) {
      console::WriteChar(byte);
      continue;
    }
    if (i + 1 == line.size()) break;  // a marker without its next byte
    auto next = static_cast<std::uint8_t>(line[++i]);
    if (byte == TextColourMarker) {
      if (next >= '0' && next <= '9') console::SetTextColour(next - '0');
      if (next >= 'A' && next <= 'F') console::SetTextColour(next - 0x37);
    } else {
      if (next >= 'a' && next <= 'f') next = static_cast<std::uint8_t>(next - 'a' + 'A');
      if (next >= '0' && next <= '9') console::SetBackgroundColour(next - '0');
      if (next >= 'A' && next <= 'F') console::SetBackgroundColour(next - 0x37);
    }
  }
}

void PaintRowAttribute(int row) {
  std::uint8_t* screen = TextScreen();
  for (int column = 1; column <= platform::kTextColumns; ++column) {
    screen[platform::TextCellOffset(column, row) + 1] = console::TextAttribute();
  }
}

}  // namespace reader
