// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/screen_writer.h"

#include <charconv>

#include "host/core/final_screen.h"

namespace host::terminal {

namespace {

// Unchanged cells between two changed ones on a row are written again when
// that is shorter than moving over them; no gap longer than this is tried.
constexpr int kLongestRewrittenGap = 8;

constexpr char32_t kUpperHalf = U'\u2580', kLowerHalf = U'\u2584';

bool IsBlank(const Cell& c) {
  return c.ch == U' ';
}

// A full block shows only its foreground (unless it blinks, which shows
// the background half the time).
bool IsSolid(const Cell& c) {
  return c.ch == U'\u2588' && !c.blink;
}

void AppendNumber(std::string& out, int value) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  out.append(digits, end);
}

// The colours of the upper and lower half of a half-block cell (none
// blinking).
bool Halves(const Cell& c, std::uint32_t& upper, std::uint32_t& lower) {
  if (c.blink) return false;
  switch (c.ch) {
    case kUpperHalf:
      upper = c.fg;
      lower = c.bg;
      return true;
    case kLowerHalf:
      upper = c.bg;
      lower = c.fg;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool SameLook(const Cell& a, const Cell& b) {
  // Two blanks show only their background, two full blocks their foreground.
  if (IsBlank(a) && IsBlank(b)) return a.bg == b.bg;
  if (IsSolid(a) && IsSolid(b)) return a.fg == b.fg;
  std::uint32_t a_upper = 0, a_lower = 0, b_upper = 0, b_lower = 0;
  if (Halves(a, a_upper, a_lower) && Halves(b, b_upper, b_lower)) {
    return a_upper == b_upper && a_lower == b_lower;
  }
  // Anything else only when it is the same character: a full block or a
  // letter in the background's colour looks blank but copies as what it is.
  return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}

void ScreenWriter::Put(const Cell& cell, Pen& pen, std::string& out) {
  if (cell.ch != kUpperHalf || cell.blink) return PutAs(cell, pen, out);
  // An upper half block in fg over bg is a lower half block in bg over fg:
  // whichever needs the shorter colour change (in a picture, often none).
  thread_local std::string upper, lower;
  upper.clear();
  lower.clear();
  Pen upper_pen = pen, lower_pen = pen;
  PutAs(cell, upper_pen, upper);
  PutAs(Cell{kLowerHalf, cell.bg, cell.fg, false}, lower_pen, lower);
  if (lower.size() < upper.size()) {
    out += lower;
    pen = lower_pen;
  } else {
    out += upper;
    pen = upper_pen;
  }
}

void ScreenWriter::PutAs(const Cell& cell, Pen& pen, std::string& out) {
  const ColourMode mode = mode_;
  // A blank needs only its background: its foreground and blink stay as
  // they are, so a run of text broken by blanks keeps one colour change;
  // a full block needs only its foreground.
  const bool blank = IsBlank(cell);
  const bool set_blink = !blank && pen.blink != cell.blink;
  const bool set_fg = !blank && (!pen.fg_known || pen.fg != cell.fg);
  const bool set_bg = !IsSolid(cell) && (!pen.bg_known || pen.bg != cell.bg);
  if (set_blink || set_fg || set_bg) {
    out += "\x1b[";
    bool first = true;
    auto separator = [&] {
      if (!first) out += ';';
      first = false;
    };
    if (set_blink) {
      separator();
      out += cell.blink ? "5" : "25";
      pen.blink = cell.blink;
    }
    if (set_fg) {
      separator();
      AppendColourParameters(out, mode, true, cell.fg);
      pen.fg = cell.fg;
      pen.fg_known = true;
    }
    if (set_bg) {
      separator();
      AppendColourParameters(out, mode, false, cell.bg);
      pen.bg = cell.bg;
      pen.bg_known = true;
    }
    out += 'm';
  }
  charset_.Append(cell.ch, pen.acs, out);
}

void ScreenWriter::MoveTo(int col, int row, std::string& out) {
  if (at_row_ == row && at_col_ == col) return;
  std::string best = "\x1b[";
  if (row != 0 || col != 0) {
    AppendNumber(best, row + 1);
    if (col != 0) {
      best += ';';
      AppendNumber(best, col + 1);
    }
  }
  best += 'H';
  if (at_row_ >= 0) {
    // Carriage return and line feed work from a pending wrap too; moves
    // along the row do not.
    const bool wrap_pending = at_col_ >= shown_.cols;
    if (col == 0 && row == at_row_) {
      best = "\r";
    } else if (col == 0 && row == at_row_ + 1) {
      best = "\r\n";  // output processing is off: LF only moves down
    } else if (row == at_row_ && !wrap_pending) {
      std::string along = "\x1b[";
      const int n = col > at_col_ ? col - at_col_ : at_col_ - col;
      if (n != 1) AppendNumber(along, n);
      along += col > at_col_ ? 'C' : 'D';
      if (along.size() < best.size()) best = along;
    }
  }
  out += best;
  at_col_ = col;
  at_row_ = row;
}

void ScreenWriter::Render(const CellGrid& frame, const CursorState& cursor, std::string& out) {
  const bool whole = !valid_ || shown_.cols != frame.cols || shown_.rows != frame.rows;
  if (whole) {
    out += "\x1b[0m";
    if (!charset_.utf8()) out += charset_.exit_acs();
    pen_ = Pen{};
    at_col_ = at_row_ = -1;
    shown_.Reset(frame.cols, frame.rows, Cell{});
  }
  std::string gap;
  for (int row = 0; row < frame.rows; ++row) {
    for (int col = 0; col < frame.cols; ++col) {
      const Cell& cell = frame.At(col, row);
      if (!whole && SameLook(shown_.At(col, row), cell)) continue;
      if (at_row_ == row && at_col_ >= 0 && at_col_ < col &&
          col - at_col_ <= kLongestRewrittenGap) {
        // Writing the cells in between may be shorter than a move.
        gap.clear();
        Pen pen = pen_;
        for (int c = at_col_; c < col; ++c) Put(frame.At(c, row), pen, gap);
        std::string move;
        MoveTo(col, row, move);
        if (gap.size() <= move.size()) {
          out += gap;
          pen_ = pen;
        } else {
          out += move;
        }
      } else {
        MoveTo(col, row, out);
      }
      Put(cell, pen_, out);
      // After the last column the cursor waits to wrap (at_col_ == cols).
      at_col_ = col + 1;
    }
  }
  shown_ = frame;
  valid_ = true;

  const bool cursor_known = !whole;
  if (cursor.visible) {
    const std::string& shape =
        cursor.style == CursorStyle::kBlock ? cursor_strings_.block : cursor_strings_.underline;
    if (!cursor_known || !shown_cursor_.visible || shown_cursor_.style != cursor.style)
      out += shape;
    MoveTo(cursor.col, cursor.row, out);
    if (!cursor_known || !shown_cursor_.visible) out += cursor_strings_.show;
  } else if (!cursor_known || shown_cursor_.visible) {
    out += cursor_strings_.hide;
  }
  shown_cursor_ = cursor;
}

}  // namespace host::terminal
