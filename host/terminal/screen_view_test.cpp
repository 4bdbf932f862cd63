// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/screen_view.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(ScreenViewTest, TheViewFollowsWhatChangedAndKeepsInTheScreen) {
  struct Case {
    int cols, rows;   // the terminal
    CellBox changed;  // after a view at the top left
    CellBox shown;    // the part of 80x25 shown then
    bool note;
  } cases[] = {
      {80, 25, {0, 0, 80, 25}, {0, 0, 80, 25}, false},   // all of it
      {100, 40, {0, 0, 80, 25}, {0, 0, 80, 25}, false},  // larger: all, centred
      // 80x24: the note takes a row; a whole new screen shows its first
      // rows, a change that fits shows whole.
      {80, 24, {0, 0, 80, 25}, {0, 0, 80, 23}, true},
      {80, 24, {5, 0, 3, 1}, {0, 0, 80, 23}, true},
      {80, 24, {0, 10, 80, 15}, {0, 2, 80, 23}, true},
      // 60x20: too large a change shows its top-left.
      {60, 20, {0, 0, 80, 25}, {0, 0, 60, 19}, true},
      {60, 20, {0, 2, 80, 23}, {0, 2, 60, 19}, true},
      {60, 20, {65, 24, 10, 1}, {15, 6, 60, 19}, true},
      {60, 20, {70, 3, 10, 1}, {20, 0, 60, 19}, true},
      {1, 1, {0, 0, 80, 25}, {0, 0, 1, 1}, false},  // the smallest: still a view
  };
  for (const Case& c : cases) {
    ScreenView view;
    view.Resize(c.cols, c.rows, 80, 25);
    view.Follow({0, 0, 1, 1});
    view.Follow(c.changed);
    EXPECT_EQ(view.shown(), c.shown) << c.cols << "x" << c.rows;
    EXPECT_EQ(view.has_note(), c.note) << c.cols << "x" << c.rows;
  }
}

TEST(ScreenViewTest, HostKeysMoveTheViewUpToTheScreensEdges) {
  ScreenView view;
  view.Resize(60, 20, 80, 25);
  EXPECT_FALSE(view.Move(-1, -1));
  EXPECT_TRUE(view.Move(100, 100));
  EXPECT_EQ(view.shown(), (CellBox{20, 6, 60, 19}));
  EXPECT_EQ(view.Note(60), "Rows 7-25, cols 21-80 of 80x25; Shift+arrows move");
  EXPECT_EQ(view.Note(20), "7-25/21-80");
  // A larger terminal keeps the place as far as it can.
  view.Resize(80, 24, 80, 25);
  EXPECT_EQ(view.shown(), (CellBox{0, 2, 80, 23}));
  EXPECT_TRUE(view.clipped());
  view.Resize(80, 25, 80, 25);
  EXPECT_FALSE(view.clipped());
}

TEST(ScreenViewTest, ChangedCellsIsTheBoxAroundTheChangesAndTheMovedCursor) {
  CellGrid before, after;
  before.Reset(80, 25, Cell{});
  after = before;
  CursorState cursor;
  EXPECT_TRUE(ChangedCells(before, cursor, after, cursor).empty());
  after.At(3, 4).ch = U'a';
  after.At(10, 2).ch = U'b';
  EXPECT_EQ(ChangedCells(before, cursor, after, cursor), (CellBox{3, 2, 8, 3}));
  CursorState moved{true, 20, 20, CursorStyle::kUnderline};
  EXPECT_EQ(ChangedCells(before, cursor, after, moved), (CellBox{3, 2, 18, 19}));
  EXPECT_EQ(ChangedCells(CellGrid{}, cursor, after, cursor), (CellBox{0, 0, 80, 25}));
}

TEST(ScreenViewTest, ComposeCentresALargerTerminalAndWritesTheNote) {
  CellGrid screen;
  screen.Reset(80, 25, Cell{U'.', 1, 2, false});
  screen.At(79, 24).ch = U'z';
  CursorState cursor{true, 79, 24, CursorStyle::kBlock};
  CellGrid out;
  CursorState out_cursor;
  ScreenView view;
  view.Resize(84, 27, 80, 25);
  view.Compose(screen, cursor, ColourMode::k256, out, out_cursor);
  EXPECT_EQ(out.At(81, 25).ch, U'z');
  EXPECT_EQ(out.At(0, 0).ch, U' ');
  EXPECT_EQ(out_cursor.col, 81);
  EXPECT_EQ(out_cursor.row, 25);
  view.Resize(40, 10, 80, 25);
  view.Follow({0, 0, 1, 1});
  view.Compose(screen, cursor, ColourMode::k256, out, out_cursor);
  EXPECT_FALSE(out_cursor.visible);  // in the hidden part
  EXPECT_EQ(out.At(0, 9).ch, U'r');  // the note
  EXPECT_EQ(out.At(0, 8).ch, U'.');
}

}  // namespace
}  // namespace host::terminal
