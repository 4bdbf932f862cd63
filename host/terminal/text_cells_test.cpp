// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/text_cells.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/video_bios.h"

namespace host::terminal {
namespace {

TEST(TextCellsTest, AllOfCodePage437IsShownAsItsOwnCharacter) {
  std::set<char32_t> seen;
  for (int b = 1; b < 255; ++b) {
    const char32_t ch = TerminalCharacter(static_cast<std::uint8_t>(b));
    EXPECT_EQ(ch, platform::Cp437ToUnicode(static_cast<std::uint8_t>(b))) << b;
    EXPECT_GE(ch, 0x20u) << "byte " << b << " would reach the terminal as a control";
    EXPECT_NE(ch, 0x7Fu);
    seen.insert(ch);
  }
  EXPECT_EQ(seen.size(), 254u) << "two bytes look the same";
  EXPECT_EQ(TerminalCharacter(0x01), U'\u263A');
  EXPECT_EQ(TerminalCharacter(0x7F), U'\u2302');
  EXPECT_EQ(TerminalCharacter(0xC9), U'\u2554');
  EXPECT_EQ(TerminalCharacter(0xE0), U'\u03B1');
  EXPECT_EQ(TerminalCharacter(0x00), U' ');
  EXPECT_EQ(TerminalCharacter(0xFF), U' ');
}

class TextCellsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::BootMachine({}, nullptr);  // mode 3 with its palette
  }
  platform::VgaState& vga() { return platform::Vga(); }
  void Put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
    vga().text[platform::TextCellOffset(x, y)] = ch;
    vga().text[platform::TextCellOffset(x, y) + 1] = attr;
  }
  void Build(ColourMode mode, bool blink, int cols = 80, int rows = 25) {
    dac_.Update(vga().dac);
    BuildTextCells(vga(), dac_, mode, blink, cols, rows, grid_, cursor_);
  }
  render::DacTable dac_;
  CellGrid grid_;
  CursorState cursor_;
};

TEST_F(TextCellsFixture, AttributesGoThroughThePaletteAndTheDac) {
  Put(1, 1, 'A', 0x1E);  // yellow on blue
  Put(2, 1, 'B', 0x9E);  // blinking
  Build(ColourMode::kTrueColour, true);
  EXPECT_EQ(grid_.At(0, 0), (Cell{U'A', 0xFFFF55, 0x0000AA, false}));
  EXPECT_EQ(grid_.At(1, 0), (Cell{U'B', 0xFFFF55, 0x0000AA, true}));
  // A terminal without blink shows it steady.
  Build(ColourMode::kTrueColour, false);
  EXPECT_FALSE(grid_.At(1, 0).blink);
  // The DAC behind palette register 14 (DAC 3Eh) changes: so does the cell,
  // as a palette fade does.
  vga().dac[0x3E] = {32, 32, 0};
  Build(ColourMode::kTrueColour, true);
  EXPECT_EQ(grid_.At(0, 0).fg, 0x828200u);
  Build(ColourMode::k16, true);
  EXPECT_EQ(grid_.At(0, 0).fg, 3u);  // dark yellow
  EXPECT_EQ(grid_.At(0, 0).bg, 4u);  // blue
}

TEST_F(TextCellsFixture, TheScreenIsCentredInALargerTerminal) {
  Put(1, 1, 'x', 0x07);
  Put(80, 25, 'y', 0x07);
  Build(ColourMode::k256, true, 100, 31);
  ASSERT_EQ(grid_.cols, 100);
  ASSERT_EQ(grid_.rows, 31);
  EXPECT_EQ(grid_.At(10, 3).ch, U'x');
  EXPECT_EQ(grid_.At(89, 27).ch, U'y');
  EXPECT_EQ(grid_.At(9, 3).ch, U' ');
  EXPECT_EQ(grid_.At(9, 3).bg, 16u);  // black around it
}

TEST_F(TextCellsFixture, CursorShownOrHiddenAsItsShapeSays) {
  struct Case {
    std::uint8_t start, end;
    bool visible;
    CursorStyle style;
  } cases[] = {
      {6, 7, true, CursorStyle::kUnderline},     {0, 7, true, CursorStyle::kBlock},
      {4, 7, true, CursorStyle::kBlock},  // the lower half
      {0x20, 7, false, CursorStyle::kUnderline}, {7, 6, false, CursorStyle::kUnderline},
  };
  vga().cursor_row = 4;
  vga().cursor_col = 9;
  for (const Case& c : cases) {
    vga().cursor_start = c.start;
    vga().cursor_end = c.end;
    Build(ColourMode::k16, true, 82, 25);
    EXPECT_EQ(cursor_.visible, c.visible) << int(c.start) << "," << int(c.end);
    if (!c.visible) continue;
    EXPECT_EQ(cursor_.style, c.style) << int(c.start) << "," << int(c.end);
    EXPECT_EQ(cursor_.col, 10);
    EXPECT_EQ(cursor_.row, 4);
  }
}

}  // namespace
}  // namespace host::terminal
