// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the terminal can do, from its terminfo entry (TERM) and COLORTERM.
#include <string>

#include "host/terminal/terminal_colour.h"

namespace host::terminal {

struct TerminalInfo {
  bool known = false;       // terminfo has an entry for TERM
  bool addressable = true;  // it can move the cursor (not so: "dumb")
  ColourMode colour_mode = ColourMode::k16;
  bool blink = true;
  // Empty where the terminal has none (the Linux console has no alternate
  // screen).
  std::string enter_screen = "\x1b[?1049h", leave_screen = "\x1b[?1049l";
  std::string hide_cursor = "\x1b[?25l", show_cursor = "\x1b[?25h";
  std::string reset_attributes = "\x1b[0m";
  std::string clear = "\x1b[H\x1b[2J";
  std::string cursor_underline, cursor_block, cursor_reset;  // DECSCUSR, where known
  // The locale's character set ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968") and
  // the terminal's line-drawing set: set up (enacs: designates it as G1
  // where smacs is SO), on, off, and the characters it has.
  std::string codeset = "UTF-8";
  std::string enable_acs, enter_acs, exit_acs, acs_pairs;
};

// Reads the entry of TERM (for the terminal on `fd`); an unknown terminal
// gets the sequences of the ANSI terminals (above) and 16 colours.
TerminalInfo QueryTerminalInfo(int fd);

// A terminfo string without its padding ("$<5>").
std::string WithoutPadding(const std::string& s);

}  // namespace host::terminal
