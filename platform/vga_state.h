// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The VGA card as the programs see it: screen memory, DAC, attribute
// palette, font block 0, cursor. The PC's instance (platform/pc.h) is Vga().
#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextMemoryBytes = kTextColumns * kTextRows * 2;  // B800:0000
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kGraphicsPixels = kGraphicsWidth * kGraphicsHeight;
inline constexpr int kGraphicsMemoryBytes = 65536;  // A000:0000, one segment
inline constexpr int kGlyphSlotBytes = 32;          // character generator stride
inline constexpr int kGlyphRows = 16;               // rows shown in the 8x16 text mode

inline constexpr std::uint8_t kModeText = 0x03;
inline constexpr std::uint8_t kModeGraphics = 0x13;

inline constexpr std::uint16_t kTextSegment = 0xB800;
inline constexpr std::uint16_t kGraphicsSegment = 0xA000;

struct DacColour {
  std::uint8_t red, green, blue;  // 6-bit intensities, 0..63
  friend bool operator==(const DacColour&, const DacColour&) = default;
};

struct VgaState {
  std::uint8_t mode = kModeText;
  std::array<std::uint8_t, kTextMemoryBytes> text{};
  // Aligned so that whole-screen copies (twister's frames) run at full width.
  alignas(64) std::array<std::uint8_t, kGraphicsMemoryBytes> graphics{};
  std::array<DacColour, 256> dac{};
  // Attribute controller palette registers 0..15: text colour -> DAC index.
  std::array<std::uint8_t, 16> attribute_palette{};
  std::array<std::uint8_t, 256 * kGlyphSlotBytes> font{};
  // Cursor: 0-based position; shape as passed to int 10h function 01h.
  std::uint8_t cursor_row = 0, cursor_col = 0;
  std::uint8_t cursor_start = 6, cursor_end = 7;
  // DAC write port state (3C8h index, 3C9h components).
  std::uint8_t dac_write_index = 0;
  std::uint8_t dac_component = 0;
  std::array<std::uint8_t, 3> dac_latch{};
};

VgaState& Vga();

// Bytes of text memory of the cell at 1-based column x, row y.
inline int TextCellOffset(int x, int y) {
  return ((y - 1) * kTextColumns + (x - 1)) * 2;
}

}  // namespace platform
