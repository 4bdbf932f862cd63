// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/video_bios.h"

#include <algorithm>

namespace platform {

namespace {

// The 64 EGA colours: bits 0-2 add 2/3 of blue, green, red; bits 3-5 add 1/3.
std::array<DacColour, 64> MakeTextDac() {
  std::array<DacColour, 64> dac{};
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int high_bit, int low_bit) {
      return static_cast<std::uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
    };
    dac[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  return dac;
}

// The VGA BIOS's 256-colour palette: 16 EGA colours, 16 greys, then nine
// rings of 24 hues (three intensities, each at high, medium and low
// saturation), then 8 black.
std::array<DacColour, 256> MakeGraphicsDac() {
  std::array<DacColour, 256> dac{};
  const auto& text = MakeTextDac();
  static constexpr std::uint8_t kEgaIndex[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) dac[i] = text[kEgaIndex[i]];
  static constexpr std::uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                              28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) dac[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  // Each ring: five levels from the ring's low value to its high value.
  static constexpr std::uint8_t kRings[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  int index = 32;
  for (const auto& ring : kRings) {
    const std::uint8_t lo = ring[0], hi = ring[4];
    // 24 hues from blue through magenta, red, yellow, green, cyan back to blue.
    for (int h = 0; h < 24; ++h) {
      int segment = h / 4, step = h % 4;
      std::uint8_t up = ring[step], down = ring[4 - step];
      DacColour c{};
      switch (segment) {
        case 0:
          c = {up, lo, hi};
          break;  // blue -> magenta: red rises
        case 1:
          c = {hi, lo, down};
          break;  // magenta -> red: blue falls
        case 2:
          c = {hi, up, lo};
          break;  // red -> yellow: green rises
        case 3:
          c = {down, hi, lo};
          break;  // yellow -> green: red falls
        case 4:
          c = {lo, hi, up};
          break;  // green -> cyan: blue rises
        default:
          c = {lo, down, hi};
          break;  // cyan -> blue: green falls
      }
      dac[index++] = c;
    }
  }
  return dac;
}

void LoadFont(VgaState& vga, const std::uint8_t* glyphs, int count, int first,
              int bytes_per_glyph) {
  bytes_per_glyph = std::clamp(bytes_per_glyph, 0, kGlyphSlotBytes);
  for (int g = 0; g < count; ++g) {
    int code = (first + g) & 0xFF;
    std::copy_n(glyphs + g * bytes_per_glyph, bytes_per_glyph,
                vga.font.begin() + code * kGlyphSlotBytes);
  }
}

void SetVideoMode(VgaState& vga, std::uint8_t mode) {
  vga.mode = mode;
  vga.graphics.fill(0);
  for (int i = 0; i < kTextMemoryBytes; i += 2) {
    vga.text[i] = ' ';
    vga.text[i + 1] = 0x07;
  }
  if (mode == kModeGraphics) {
    vga.dac = StandardGraphicsDac();
    // Mode 13h maps the 16 attribute indices straight through.
    for (int i = 0; i < 16; ++i) vga.attribute_palette[i] = static_cast<std::uint8_t>(i);
  } else {
    std::fill(vga.dac.begin(), vga.dac.end(), DacColour{0, 0, 0});
    std::copy(StandardTextDac().begin(), StandardTextDac().end(), vga.dac.begin());
    vga.attribute_palette = StandardTextAttributePalette();
  }
  vga.font.fill(0);
  LoadFont(vga, BuiltInFont8x16().data(), 256, 0, kGlyphRows);
  vga.cursor_row = vga.cursor_col = 0;
  vga.cursor_start = 6;
  vga.cursor_end = 7;
  vga.dac_write_index = 0;
  vga.dac_component = 0;
}

}  // namespace

const VgaState& PowerOnVga() {
  static const VgaState kVga = [] {
    VgaState state;
    SetVideoMode(state, kModeText);
    return state;
  }();
  return kVga;
}

const std::array<DacColour, 64>& StandardTextDac() {
  static const auto kDac = MakeTextDac();
  return kDac;
}

const std::array<DacColour, 256>& StandardGraphicsDac() {
  static const auto kDac = MakeGraphicsDac();
  return kDac;
}

const std::array<std::uint8_t, 16>& StandardTextAttributePalette() {
  static constexpr std::array<std::uint8_t, 16> kPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                                            0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B,
                                                            0x3C, 0x3D, 0x3E, 0x3F};
  return kPalette;
}

void BiosSetVideoMode(std::uint8_t mode) {
  SetVideoMode(Vga(), mode);
}

void BiosSetCursorShape(std::uint8_t start, std::uint8_t end) {
  Vga().cursor_start = start;
  Vga().cursor_end = end;
}

void BiosSetCursorPosition(std::uint8_t row, std::uint8_t col) {
  Vga().cursor_row = row;
  Vga().cursor_col = col;
}

void BiosLoadUserFont(const std::uint8_t* glyphs, int count, int first, int block,
                      int bytes_per_glyph) {
  if (block != 0) return;  // only font block 0 is shown in mode 3
  LoadFont(Vga(), glyphs, count, first, bytes_per_glyph);
}

void BiosWriteDacBlock(int first, int count, const std::uint8_t* rgb) {
  VgaState& vga = Vga();
  for (int i = 0; i < count; ++i) {
    DacColour& c = vga.dac[(first + i) & 0xFF];
    c = {static_cast<std::uint8_t>(rgb[3 * i] & 0x3F),
         static_cast<std::uint8_t>(rgb[3 * i + 1] & 0x3F),
         static_cast<std::uint8_t>(rgb[3 * i + 2] & 0x3F)};
  }
}

void BiosReadDacBlock(int first, int count, std::uint8_t* rgb) {
  const VgaState& vga = Vga();
  for (int i = 0; i < count; ++i) {
    const DacColour& c = vga.dac[(first + i) & 0xFF];
    rgb[3 * i] = c.red;
    rgb[3 * i + 1] = c.green;
    rgb[3 * i + 2] = c.blue;
  }
}

void PortOut(std::uint16_t port, std::uint8_t value) {
  VgaState& vga = Vga();
  switch (port) {
    case 0x3C8:  // DAC write index: the next three data writes go to it
      vga.dac_write_index = value;
      vga.dac_component = 0;
      break;
    case 0x3C9:  // DAC data: red, green, blue, then on to the next register
      vga.dac_latch[vga.dac_component++] = value & 0x3F;
      if (vga.dac_component == 3) {
        vga.dac[vga.dac_write_index] = {vga.dac_latch[0], vga.dac_latch[1], vga.dac_latch[2]};
        ++vga.dac_write_index;
        vga.dac_component = 0;
      }
      break;
    default:
      break;
  }
}

std::uint8_t* SegmentMemory(std::uint16_t segment) {
  switch (segment) {
    case kGraphicsSegment:
      return Vga().graphics.data();
    case kTextSegment:
      return Vga().text.data();
    default:
      return nullptr;
  }
}

}  // namespace platform
