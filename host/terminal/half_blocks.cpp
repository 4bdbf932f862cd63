// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/half_blocks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host::terminal {

namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';

// Source pixel ranges [first[i], first[i + 1]) of `out` pixels over `in`;
// each at least one pixel wide.
void Spans(int in, int out, std::vector<int>& first, std::vector<int>& last) {
  first.resize(out);
  last.resize(out);
  for (int i = 0; i < out; ++i) {
    first[i] = static_cast<int>(static_cast<long>(i) * in / out);
    last[i] = std::max(first[i] + 1, static_cast<int>(static_cast<long>(i + 1) * in / out));
  }
}

}  // namespace

PictureArea FitPicture(int cols, int rows, double cell_aspect) {
  PictureArea area;
  if (cols <= 0 || rows <= 0) return area;
  if (!(cell_aspect > 0.25 && cell_aspect < 8)) cell_aspect = 2.0;
  // Width : height = 4 : 3 with cells cell_aspect times as high as wide.
  const double cols_per_row = 4.0 / 3.0 * cell_aspect;
  if (cols >= rows * cols_per_row) {
    area.rows = rows;
    area.cols = std::clamp(static_cast<int>(std::lround(rows * cols_per_row)), 1, cols);
  } else {
    area.cols = cols;
    area.rows = std::clamp(static_cast<int>(std::lround(cols / cols_per_row)), 1, rows);
  }
  area.col = (cols - area.cols) / 2;
  area.row = (rows - area.rows) / 2;
  return area;
}

void BuildGraphicsCells(const platform::VgaState& vga, const render::DacTable& dac, ColourMode mode,
                        int cols, int rows, const PictureArea& area, CellGrid& grid,
                        bool half_blocks) {
  using platform::kGraphicsHeight;
  using platform::kGraphicsWidth;
  const std::uint32_t black = TerminalColour(mode, 0);
  grid.Reset(cols, rows, Cell{U' ', black, black, false});
  if (area.cols <= 0 || area.rows <= 0) return;

  static thread_local std::vector<int> x_first, x_last, y_first, y_last;
  Spans(kGraphicsWidth, area.cols, x_first, x_last);
  const int pixels_per_cell = half_blocks ? 2 : 1;
  Spans(kGraphicsHeight, area.rows * pixels_per_cell, y_first, y_last);
  const std::uint8_t* pixels = vga.graphics.data();
  const std::uint32_t* rgb = dac.colours().data();

  // The average colour of each pixel of one row of the scaled picture.
  static thread_local std::vector<std::uint32_t> upper, lower;
  upper.resize(area.cols);
  lower.resize(area.cols);
  auto average_row = [&](int y, std::vector<std::uint32_t>& out) {
    for (int x = 0; x < area.cols; ++x) {
      std::uint32_t r = 0, g = 0, b = 0;
      for (int sy = y_first[y]; sy < y_last[y]; ++sy) {
        const std::uint8_t* line = pixels + sy * kGraphicsWidth;
        for (int sx = x_first[x]; sx < x_last[x]; ++sx) {
          const std::uint32_t c = rgb[line[sx]];
          r += c >> 16;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
        }
      }
      const std::uint32_t n =
          static_cast<std::uint32_t>((y_last[y] - y_first[y]) * (x_last[x] - x_first[x]));
      const std::uint32_t average =
          (((r + n / 2) / n) << 16) | (((g + n / 2) / n) << 8) | ((b + n / 2) / n);
      out[x] = TerminalColour(mode, average);
    }
  };
  for (int row = 0; row < area.rows; ++row) {
    average_row(row * pixels_per_cell, upper);
    if (half_blocks) {
      average_row(row * 2 + 1, lower);
    } else {
      lower = upper;
    }
    for (int x = 0; x < area.cols; ++x) {
      Cell& cell = grid.At(area.col + x, area.row + row);
      if (upper[x] == lower[x]) {
        cell = Cell{U' ', lower[x], lower[x], false};
      } else {
        cell = Cell{kUpperHalfBlock, upper[x], lower[x], false};
      }
    }
  }
}

}  // namespace host::terminal
