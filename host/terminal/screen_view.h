// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 80x25 text screen in a terminal of any size. A larger terminal shows
// it centred; a smaller one shows a part of it, the view: it follows the
// cells that changed last (a change too large for it shows its first rows
// and columns: a new page is read from its top-left, as in a pager), and
// the host keys (Shift-arrows, the mouse wheel) move it. While part is
// hidden (80x24 too) the last row of the terminal is a note that says which
// part is shown and how to move it.
#include <string>

#include "host/terminal/cell_grid.h"
#include "host/terminal/terminal_colour.h"

namespace host::terminal {

// Cells [col, col + cols) x [row, row + rows); empty when cols or rows is 0.
struct CellBox {
  int col = 0, row = 0, cols = 0, rows = 0;
  bool empty() const { return cols <= 0 || rows <= 0; }
  friend bool operator==(const CellBox&, const CellBox&) = default;
};

// The box around the cells of `after` that differ from `before` (all of
// them when the sizes differ), and around the cursor when it moved or
// changed.
CellBox ChangedCells(const CellGrid& before, const CursorState& before_cursor,
                     const CellGrid& after, const CursorState& after_cursor);

class ScreenView {
 public:
  // The terminal is `cols` x `rows`, the screen `screen_cols` x
  // `screen_rows`; the view stays where it was as far as it can.
  void Resize(int cols, int rows, int screen_cols, int screen_rows);

  // Part of the screen hidden.
  bool clipped() const { return view_cols_ < screen_cols_ || view_rows_ < screen_rows_; }
  // The last row of the terminal says what is hidden.
  bool has_note() const { return note_; }

  // Moves the view so that it shows `changed`, or the most of it.
  void Follow(const CellBox& changed);
  // Moves the view by rows and columns (host keys); false when it did not
  // move.
  bool Move(int rows, int cols);

  // The part of the screen shown.
  CellBox shown() const { return {left_, top_, view_cols_, view_rows_}; }
  // What the note says, in at most `width` characters (ASCII).
  std::string Note(int width) const;

  // The terminal's cells: the screen (centred, or the view of it), black
  // around it, and the note.
  void Compose(const CellGrid& screen, const CursorState& screen_cursor, ColourMode mode,
               CellGrid& out, CursorState& out_cursor) const;

 private:
  int cols_ = 0, rows_ = 0, screen_cols_ = 0, screen_rows_ = 0;
  int view_cols_ = 0, view_rows_ = 0;
  int top_ = 0, left_ = 0;
  bool note_ = false;
};

}  // namespace host::terminal
