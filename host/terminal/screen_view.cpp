// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/screen_view.h"

#include <algorithm>

#include "host/terminal/screen_writer.h"

namespace host::terminal {

namespace {

// The offset of a view of `size` over `whole` that shows [first, last], or
// the most of it from `first`: a new page is read from its top-left.
int FollowAxis(int offset, int size, int whole, int first, int last) {
  if (last - first + 1 <= size) {
    if (first < offset) offset = first;
    if (last >= offset + size) offset = last - size + 1;
  } else {
    offset = first;
  }
  return std::clamp(offset, 0, std::max(0, whole - size));
}

}  // namespace

CellBox ChangedCells(const CellGrid& before, const CursorState& before_cursor,
                     const CellGrid& after, const CursorState& after_cursor) {
  if (before.cols != after.cols || before.rows != after.rows) {
    return {0, 0, after.cols, after.rows};
  }
  int first_col = after.cols, last_col = -1, first_row = after.rows, last_row = -1;
  auto include = [&](int col, int row) {
    first_col = std::min(first_col, col);
    last_col = std::max(last_col, col);
    first_row = std::min(first_row, row);
    last_row = std::max(last_row, row);
  };
  for (int row = 0; row < after.rows; ++row) {
    for (int col = 0; col < after.cols; ++col) {
      if (!SameLook(before.At(col, row), after.At(col, row))) include(col, row);
    }
  }
  if (after_cursor.visible && !(before_cursor == after_cursor)) {
    include(after_cursor.col, after_cursor.row);
  }
  if (last_row < 0) return {};
  return {first_col, first_row, last_col - first_col + 1, last_row - first_row + 1};
}

void ScreenView::Resize(int cols, int rows, int screen_cols, int screen_rows) {
  cols_ = std::max(cols, 0);
  rows_ = std::max(rows, 0);
  screen_cols_ = screen_cols;
  screen_rows_ = screen_rows;
  // Whatever is hidden (at 80x24 too), a row goes to the note.
  note_ = rows_ >= 2 && (cols_ < screen_cols_ || rows_ < screen_rows_);
  view_cols_ = std::min(cols_, screen_cols_);
  view_rows_ = std::min(rows_ - (note_ ? 1 : 0), screen_rows_);
  Move(0, 0);
}

void ScreenView::Follow(const CellBox& changed) {
  if (changed.empty()) return;
  top_ = FollowAxis(top_, view_rows_, screen_rows_, changed.row, changed.row + changed.rows - 1);
  left_ = FollowAxis(left_, view_cols_, screen_cols_, changed.col, changed.col + changed.cols - 1);
}

bool ScreenView::Move(int rows, int cols) {
  const int top = std::clamp(top_ + rows, 0, std::max(0, screen_rows_ - view_rows_));
  const int left = std::clamp(left_ + cols, 0, std::max(0, screen_cols_ - view_cols_));
  const bool moved = top != top_ || left != left_;
  top_ = top;
  left_ = left;
  return moved;
}

std::string ScreenView::Note(int width) const {
  const std::string rows = std::to_string(top_ + 1) + "-" + std::to_string(top_ + view_rows_);
  const std::string cols = std::to_string(left_ + 1) + "-" + std::to_string(left_ + view_cols_);
  const std::string screen = std::to_string(screen_cols_) + "x" + std::to_string(screen_rows_);
  const std::string candidates[] = {
      "Rows " + rows + ", columns " + cols + " of the " + screen +
          " screen; Shift+arrows or the wheel move",
      "Rows " + rows + ", cols " + cols + " of " + screen + "; Shift+arrows move",
      "rows " + rows + " cols " + cols + " of " + screen,
      rows + "/" + cols,
  };
  for (const std::string& note : candidates) {
    if (static_cast<int>(note.size()) <= width) return note;
  }
  return candidates[3].substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

void ScreenView::Compose(const CellGrid& screen, const CursorState& screen_cursor, ColourMode mode,
                         CellGrid& out, CursorState& out_cursor) const {
  const std::uint32_t black = TerminalColour(mode, 0);
  out.Reset(cols_, rows_, Cell{U' ', black, black, false});
  out_cursor = CursorState{};
  // Centred where the terminal is larger, at the view's place where smaller.
  const int dest_col = std::max(0, (cols_ - screen.cols) / 2);
  const int dest_row = std::max(0, (rows_ - (note_ ? 1 : 0) - screen.rows) / 2);
  for (int row = 0; row < view_rows_; ++row) {
    for (int col = 0; col < view_cols_; ++col) {
      out.At(dest_col + col, dest_row + row) = screen.At(left_ + col, top_ + row);
    }
  }
  if (screen_cursor.visible && screen_cursor.col >= left_ &&
      screen_cursor.col < left_ + view_cols_ && screen_cursor.row >= top_ &&
      screen_cursor.row < top_ + view_rows_) {
    out_cursor = screen_cursor;
    out_cursor.col = dest_col + screen_cursor.col - left_;
    out_cursor.row = dest_row + screen_cursor.row - top_;
  }
  if (!note_) return;
  const std::string note = Note(cols_);
  const Cell bar{U' ', black, TerminalColour(mode, 0xAAAAAA), false};
  for (int col = 0; col < cols_; ++col) {
    Cell& cell = out.At(col, rows_ - 1);
    cell = bar;
    if (col < static_cast<int>(note.size())) cell.ch = static_cast<char32_t>(note[col]);
  }
}

}  // namespace host::terminal
