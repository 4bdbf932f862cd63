// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "host/terminal/screen_model_for_tests.h"

namespace host::terminal {
namespace {

using testing::ScreenModel;

CellGrid Grid(int cols, int rows, Cell fill = {U' ', 7, 0, false}) {
  CellGrid grid;
  grid.Reset(cols, rows, fill);
  return grid;
}

void ExpectShows(const ScreenModel& model, const CellGrid& frame) {
  for (int row = 0; row < frame.rows; ++row) {
    for (int col = 0; col < frame.cols; ++col) {
      const Cell& want = frame.At(col, row);
      const Cell& got = model.grid().At(col, row);
      EXPECT_TRUE(SameLook(got, want))
          << "cell " << col << "," << row << ": shows U+" << std::hex << int(got.ch) << " fg "
          << got.fg << " bg " << got.bg << ", wanted U+" << int(want.ch) << " fg " << want.fg
          << " bg " << want.bg;
    }
  }
}

TEST(ScreenWriterTest, OnlyBlanksAndBlocksCanStandForOtherCells) {
  const Cell blank{U' ', 7, 0, false};
  const struct {
    Cell a, b;
    bool alike;
  } cases[] = {
      {blank, Cell{U' ', 3, 0, false}, true},   // another foreground
      {blank, Cell{U' ', 7, 1, false}, false},  // another background
      {Cell{U'\u2580', 4, 1, false}, Cell{U'\u2584', 1, 4, false}, true},
      {Cell{U'\u2580', 4, 1, false}, Cell{U'\u2584', 4, 1, false}, false},
      {blank, Cell{U'\u2588', 0, 0, false}, false},                        // a black block on black
      {Cell{U'\u2588', 4, 0, false}, Cell{U'\u2588', 4, 7, false}, true},  // another background
      {Cell{U'\u2588', 4, 0, true}, Cell{U'\u2588', 4, 7, true}, false},   // blinking
      {blank, Cell{U'x', 0, 0, false}, false},  // a black letter on black
      {Cell{U'\u2580', 0, 0, false}, Cell{U'\u2588', 0, 0, false}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameLook(c.a, c.b), c.alike) << std::hex << int(c.a.ch) << " " << int(c.b.ch);
    EXPECT_EQ(SameLook(c.b, c.a), c.alike) << std::hex << int(c.b.ch) << " " << int(c.a.ch);
  }
}

TEST(ScreenWriterTest, FramesBecomeTheBytesThatChangeOnlyWhatChanged) {
  // Each step: the cells it changes in the frame, the cursor, and the bytes
  // expected for it, in 16 colours on a 4x2 terminal.
  struct Step {
    std::vector<std::tuple<int, int, Cell>> cells;
    CursorState cursor;
    std::string bytes;
  };
  const Cell a{U'A', 7, 0, false}, b{U'b', 11, 1, false}, box{U'\u2554', 7, 0, false};
  const Step steps[] = {
      // The first frame is written whole, from a reset; blanks set only the
      // background, the first letter its foreground too.
      {{{1, 0, a}}, {}, "\x1b[0m\x1b[H\x1b[40m \x1b[37mA  \r\n    \x1b[?25l"},
      {{}, {}, ""},                                // nothing changed
      {{{2, 1, b}}, {}, "\x1b[2;3H\x1b[93;41mb"},  // one cell
      // Two cells with one unchanged between: rewriting it is shorter than a move.
      {{{0, 0, box}, {2, 0, box}},
       {},
       "\x1b[H\x1b[37;40m\xe2\x95\x94"
       "A\xe2\x95\x94"},
      // A blank in another foreground looks the same: nothing to write.
      {{{3, 0, Cell{U' ', 3, 0, false}}}, {}, ""},
      // The cursor: shown at its cell, then moved, then hidden.
      {{}, {true, 1, 1, CursorStyle::kUnderline}, "\x1b[2;2H\x1b[?25h"},
      {{}, {true, 3, 1, CursorStyle::kUnderline}, "\x1b[2C"},
      {{}, {false, 3, 1, CursorStyle::kUnderline}, "\x1b[?25l"},
  };
  ScreenWriter writer(ColourMode::k16);
  ScreenModel model(4, 2);
  int n = 0;
  CellGrid frame = Grid(4, 2);
  for (const Step& step : steps) {
    for (const auto& [col, row, cell] : step.cells) frame.At(col, row) = cell;
    std::string out;
    writer.Render(frame, step.cursor, out);
    EXPECT_EQ(out, step.bytes) << "step " << n;
    model.Apply(out);
    ExpectShows(model, frame);
    EXPECT_EQ(model.cursor_visible(), step.cursor.visible) << "step " << n;
    if (step.cursor.visible) {
      EXPECT_EQ(model.col(), step.cursor.col);
      EXPECT_EQ(model.row(), step.cursor.row);
    }
    ++n;
  }
}

TEST(ScreenWriterTest, BlinkAndTrueColourParameters) {
  ScreenWriter writer(ColourMode::kTrueColour);
  CellGrid frame = Grid(2, 1, Cell{U' ', 0, 0x000000, false});
  std::string whole;
  writer.Render(frame, {}, whole);
  frame.At(0, 0) = Cell{U'x', 0xFFFF55, 0x0000AA, true};
  frame.At(1, 0) = Cell{U'y', 0xFFFF55, 0x0000AA, false};
  std::string out;
  writer.Render(frame, {}, out);
  // From the pending wrap after the last column, CR is the shortest way back.
  EXPECT_EQ(out, "\r\x1b[5;38;2;255;255;85;48;2;0;0;170mx\x1b[25my");
}

TEST(ScreenWriterTest, InvalidateWritesTheWholeFrameAgainAndTheCursorShape) {
  CursorStrings strings;
  strings.underline = "\x1b[3 q";
  strings.block = "\x1b[1 q";
  ScreenWriter writer(ColourMode::k256, strings);
  CellGrid frame = Grid(3, 1);
  const CursorState block{true, 2, 0, CursorStyle::kBlock};
  std::string first, same, again;
  writer.Render(frame, block, first);
  writer.Render(frame, block, same);
  writer.Invalidate();
  writer.Render(frame, block, again);
  EXPECT_EQ(first, "\x1b[0m\x1b[H\x1b[48;5;0m   \x1b[1 q\x1b[1;3H\x1b[?25h");
  EXPECT_EQ(same, "");
  EXPECT_EQ(again, first);
  ScreenModel model(3, 1);
  model.Apply(again);
  EXPECT_EQ(model.cursor_shape(), 1);
  EXPECT_EQ(model.col(), 2);
  EXPECT_TRUE(model.cursor_visible());
}

TEST(ScreenWriterTest, RandomFramesAreShownExactlyInEveryColourMode) {
  std::mt19937 random(7);
  const char32_t characters[] = {U' ',      U'a',      U'\u2591', U'\u263A',
                                 U'\u00F1', U'\u2580', U'\u2584', U'\u2588'};
  for (ColourMode mode : {ColourMode::kTrueColour, ColourMode::k256, ColourMode::k16}) {
    ScreenWriter writer(mode);
    ScreenModel model(13, 7);
    CellGrid frame = Grid(13, 7);
    for (int step = 0; step < 60; ++step) {
      // Change a random number of cells, from a few to most of them.
      const int changes = static_cast<int>(random() % 60);
      for (int k = 0; k < changes; ++k) {
        Cell& cell = frame.At(static_cast<int>(random() % 13), static_cast<int>(random() % 7));
        cell.ch = characters[random() % std::size(characters)];
        cell.fg = static_cast<std::uint32_t>(random() % 16);
        cell.bg = static_cast<std::uint32_t>(random() % 16);
        cell.blink = random() % 5 == 0;
      }
      CursorState cursor{random() % 2 == 0, static_cast<int>(random() % 13),
                         static_cast<int>(random() % 7), CursorStyle::kUnderline};
      std::string out;
      writer.Render(frame, cursor, out);
      model.Apply(out);
      ExpectShows(model, frame);
      ASSERT_FALSE(HasFailure()) << "mode " << int(mode) << " step " << step;
      EXPECT_EQ(model.cursor_visible(), cursor.visible);
      if (cursor.visible) {
        EXPECT_EQ(model.col(), cursor.col);
        EXPECT_EQ(model.row(), cursor.row);
      }
    }
  }
}

}  // namespace
}  // namespace host::terminal
