// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the terminal from the frame it shows into the next one: only the
// cells whose look changed are written, with the fewest colour changes and
// cursor moves, as one string of bytes for one write.
#include <string>

#include "host/terminal/cell_grid.h"
#include "host/terminal/character_set.h"
#include "host/terminal/terminal_colour.h"

namespace host::terminal {

// The terminal's own strings for the cursor (from terminfo).
struct CursorStrings {
  std::string hide = "\x1b[?25l";
  std::string show = "\x1b[?25h";
  std::string underline;  // the shape; empty when the terminal cannot set it
  std::string block;
};

class ScreenWriter {
 public:
  explicit ScreenWriter(ColourMode mode, CursorStrings cursor = {}, CharacterSet charset = {})
      : mode_(mode), cursor_strings_(std::move(cursor)), charset_(std::move(charset)) {}

  ColourMode mode() const { return mode_; }

  // What the terminal shows is unknown (start, resize): the next frame is
  // written whole.
  void Invalidate() { valid_ = false; }
  // Something else moved the cursor (a picture written at it).
  void ForgetCursor() { at_col_ = at_row_ = -1; }

  // Appends to `out` the bytes that make the terminal show `frame` with
  // `cursor`. `frame` must be as large as the terminal.
  void Render(const CellGrid& frame, const CursorState& cursor, std::string& out);

 private:
  // The colours and blink the terminal writes with; after a reset its
  // colours are its own defaults, which no cell has.
  struct Pen {
    bool fg_known = false, bg_known = false;
    std::uint32_t fg = 0, bg = 0;
    bool blink = false;
    bool acs = false;  // the line-drawing set on
  };

  void MoveTo(int col, int row, std::string& out);
  // Writes `cell` with `pen`, changing it as needed.
  void Put(const Cell& cell, Pen& pen, std::string& out);
  void PutAs(const Cell& cell, Pen& pen, std::string& out);

  ColourMode mode_;
  CursorStrings cursor_strings_;
  CharacterSet charset_;
  bool valid_ = false;
  CellGrid shown_;
  CursorState shown_cursor_;
  // The terminal's cursor; -1: not known; at_col_ == cols: after the last
  // column, waiting to wrap.
  int at_col_ = -1, at_row_ = -1;
  Pen pen_;
};

// Whether the terminal may keep one cell for the other: blanks in one
// background, full blocks in one foreground, half blocks with the same halves (an upper half block
// in red over blue is a lower half block in blue over red); anything else only when equal, since a
// cell that looks blank (a full block or a letter in the background's colour) copies as what it is.
bool SameLook(const Cell& a, const Cell& b);

}  // namespace host::terminal
