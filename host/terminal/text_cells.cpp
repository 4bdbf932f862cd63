// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/text_cells.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/cp437.h"

namespace host::terminal {

char32_t TerminalCharacter(std::uint8_t byte) {
  if (byte == 0x00 || byte == 0xFF) return U' ';
  return platform::Cp437ToUnicode(byte);
}

void BuildTextCells(const platform::VgaState& vga, const render::DacTable& dac, ColourMode mode,
                    bool blink, int cols, int rows, CellGrid& grid, CursorState& cursor) {
  using platform::kTextColumns;
  using platform::kTextRows;
  std::array<std::uint32_t, 16> colour;
  for (int i = 0; i < 16; ++i) {
    colour[i] = TerminalColour(mode, dac[vga.attribute_palette[i] & 0x3F]);
  }
  grid.Reset(cols, rows, Cell{U' ', 0, TerminalColour(mode, 0), false});
  const int left = (cols - kTextColumns) / 2;
  const int top = (rows - kTextRows) / 2;
  const std::uint8_t* p = vga.text.data();
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col, p += 2) {
      const std::uint8_t attr = p[1];
      Cell& cell = grid.At(left + col, top + row);
      cell.ch = TerminalCharacter(p[0]);
      cell.fg = colour[attr & 0x0F];
      cell.bg = colour[(attr >> 4) & 0x07];
      cell.blink = blink && (attr & 0x80);
    }
  }

  const render::CursorLines lines = render::MapCursorShape(vga.cursor_start, vga.cursor_end);
  cursor = CursorState{};
  if (!lines.empty() && vga.cursor_row < kTextRows && vga.cursor_col < kTextColumns) {
    cursor.visible = true;
    cursor.col = left + vga.cursor_col;
    cursor.row = top + vga.cursor_row;
    // Half the cell or more is a block; less, an underline.
    cursor.style = lines.last - lines.first + 1 >= render::kCellHeight / 2
                       ? CursorStyle::kBlock
                       : CursorStyle::kUnderline;
  }
}

}  // namespace host::terminal
