// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Mode 13h in a terminal: two pixels a cell, the upper one the foreground of
// an upper half block and the lower one its background, the 320x200 picture
// scaled to fit with its 4:3 aspect, each pixel the average of the picture's
// pixels it covers.
#include "host/render/picture.h"
#include "host/terminal/cell_grid.h"
#include "host/terminal/terminal_colour.h"
#include "platform/vga_state.h"

namespace host::terminal {

// Where the picture goes, in cells.
struct PictureArea {
  int col = 0, row = 0, cols = 0, rows = 0;
  friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

// The largest 4:3 area centred in `cols` x `rows` cells whose height is
// `cell_aspect` times their width (2 when the terminal does not say).
PictureArea FitPicture(int cols, int rows, double cell_aspect = 2.0);

// The picture in `area` of a `cols` x `rows` terminal, black around it.
// Without `half_blocks` (a character set that lacks them) each cell is one
// pixel, a blank in its colour.
void BuildGraphicsCells(const platform::VgaState& vga, const render::DacTable& dac, ColourMode mode,
                        int cols, int rows, const PictureArea& area, CellGrid& grid,
                        bool half_blocks = true);

}  // namespace host::terminal
