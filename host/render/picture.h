// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture the VGA would send to the monitor, built from a VgaState: text
// mode 3 from font block 0, the attribute palette and the DAC; mode 13h from
// the DAC. Shared by the snapshot writer and the window host.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/vga_state.h"

namespace host::render {

// Row-major pixels, no padding.
template <typename Pixel>
struct Picture {
  int width = 0, height = 0;
  std::vector<Pixel> pixels;
};

// Pixels are 0x00RRGGBB: the layout of an SDL XRGB8888 texture, so a window
// can upload it as it is.
using Image = Picture<std::uint32_t>;

// Pixels are DAC register numbers: the picture before the DAC turns it into
// colours (a palette image of the DAC).
using IndexedImage = Picture<std::uint8_t>;

struct RenderOptions {
  bool blink_on = true;               // phase of attribute bit 7: true = characters shown
  bool cursor_visible_phase = false;  // draw the cursor (when its shape does not hide it)
  int dots = 9;                       // character cell width, 9 or 8 (anything else is 9)
};

inline constexpr int kCellHeight = 16;

// 6-bit DAC intensity to 8 bits, rounded: 0 -> 0, 32 -> 130, 63 -> 255.
// Bits above the sixth are ignored, as the DAC stores only six.
constexpr std::uint8_t ExpandDacComponent(std::uint8_t c) {
  return static_cast<std::uint8_t>(((c & 0x3F) * 255 + 31) / 63);
}

constexpr std::uint32_t DacColourToRgb(platform::DacColour c) {
  return (std::uint32_t{ExpandDacComponent(c.red)} << 16) |
         (std::uint32_t{ExpandDacComponent(c.green)} << 8) | ExpandDacComponent(c.blue);
}

// The 256 DAC registers as 0x00RRGGBB, rebuilt only when the registers change.
class DacTable {
 public:
  DacTable() = default;
  explicit DacTable(const std::array<platform::DacColour, 256>& dac) { Update(dac); }

  // Rebuilds the table if `dac` differs from the registers it was last built
  // from (or it was never built). Returns whether it rebuilt.
  bool Update(const std::array<platform::DacColour, 256>& dac);

  std::uint32_t operator[](std::uint8_t index) const { return rgb_[index]; }
  const std::array<std::uint32_t, 256>& colours() const { return rgb_; }

 private:
  bool built_ = false;
  std::array<platform::DacColour, 256> source_{};
  std::array<std::uint32_t, 256> rgb_{};
};

// Scan lines of the 16-line cell covered by the cursor, first..last
// inclusive; empty when last < first.
struct CursorLines {
  int first = 0, last = -1;
  bool empty() const { return last < first; }
  friend bool operator==(const CursorLines&, const CursorLines&) = default;
};

// The cursor shape as passed to int 10h function 01h, mapped to the 16-line
// cell the way the VGA BIOS emulates the 8-line shapes of the CGA:
//   - bit 5 of start set, or start > end: no cursor;
//   - start or end above 7: taken as lines of the 16-line cell (end clamped to 15);
//   - end <= 3: unchanged (a bar in the top lines);
//   - one or two lines (end - start <= 1): an underline of that thickness ending on
//     line 14, e.g. 6,7 -> 13..14 (the VGA's own default), 7,7 -> 14..14;
//   - three or more lines from start <= 2: start..15 (0,7 -> full block 0..15);
//   - three or more lines from start > 2: the lower half 8..15.
CursorLines MapCursorShape(std::uint8_t start, std::uint8_t end);

// Whether a mode-3 frame looks different in the two blink phases: a cell
// with attribute bit 7 whose glyph has dots and whose colours differ.
bool TextBlinks(const platform::VgaState& vga, const DacTable& dac);

// Whether a mode-3 frame shows the cursor: on the screen, with a shape.
bool CursorShows(const platform::VgaState& vga);

// Mode 3: 80x25 cells of dots x 16 pixels (720x400 or 640x400).
void RenderText(const platform::VgaState& vga, const DacTable& dac, const RenderOptions& options,
                Image& out);

// Mode 13h: 320x200, one DAC index per pixel.
void RenderGraphics(const platform::VgaState& vga, const DacTable& dac, Image& out);

// Brings `dac` up to date with vga.dac and renders the current mode: 13h as
// graphics, anything else as text (the BIOS sets only 3 and 13h).
void RenderFrame(const platform::VgaState& vga, DacTable& dac, const RenderOptions& options,
                 Image& out);

// The same picture as RenderFrame, as DAC register numbers: RenderFrame's
// pixel i is DacColourToRgb(vga.dac[out.pixels[i]]).
void RenderFrame(const platform::VgaState& vga, const RenderOptions& options, IndexedImage& out);

}  // namespace host::render
