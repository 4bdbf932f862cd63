// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a terminal shows: a grid of character cells, each a Unicode character
// with two terminal colours and blink, and the cursor.
#include <cstdint>
#include <vector>

namespace host::terminal {

struct Cell {
  char32_t ch = U' ';
  std::uint32_t fg = 0, bg = 0;  // terminal colours (see TerminalColour)
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorStyle { kUnderline, kBlock };

struct CursorState {
  bool visible = false;
  int col = 0, row = 0;  // 0-based, in the terminal
  CursorStyle style = CursorStyle::kUnderline;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

struct CellGrid {
  int cols = 0, rows = 0;
  std::vector<Cell> cells;  // row-major

  void Reset(int new_cols, int new_rows, const Cell& fill) {
    cols = new_cols;
    rows = new_rows;
    cells.assign(static_cast<std::size_t>(cols) * rows, fill);
  }
  Cell& At(int col, int row) { return cells[static_cast<std::size_t>(row) * cols + col]; }
  const Cell& At(int col, int row) const {
    return cells[static_cast<std::size_t>(row) * cols + col];
  }
};

}  // namespace host::terminal
