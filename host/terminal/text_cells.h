// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text mode 3 as terminal cells: code page 437 as Unicode, colours through
// the attribute palette and the DAC, blink and the cursor shape.
#include "host/render/picture.h"
#include "host/terminal/cell_grid.h"
#include "host/terminal/terminal_colour.h"
#include "platform/vga_state.h"

namespace host::terminal {

// The character a terminal shows for a code page 437 byte: the graphic
// characters of 01h-1Fh and 7Fh included; 00h and FFh are blanks.
char32_t TerminalCharacter(std::uint8_t byte);

// The 80x25 screen centred in a terminal of `cols` x `rows` (at least 80x25),
// black around it. With `blink` false the blinking characters are steady.
void BuildTextCells(const platform::VgaState& vga, const render::DacTable& dac, ColourMode mode,
                    bool blink, int cols, int rows, CellGrid& grid, CursorState& cursor);

}  // namespace host::terminal
