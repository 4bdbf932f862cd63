// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video BIOS (interrupt 10h) and the VGA's ports, as far as the programs
// use them.
#include <cstdint>

#include "platform/vga_state.h"

namespace platform {

// Function 00h: sets mode 3 or 13h. Clears the screen memory, loads the
// mode's standard palette and attribute mapping, the built-in 8x16 font,
// homes the cursor and gives it the default shape.
void BiosSetVideoMode(std::uint8_t mode);

// The VGA as the BIOS leaves it at power-on: mode 3 set as above.
const VgaState& PowerOnVga();

// Function 01h: cursor shape, start value in CH and end value in CL.
void BiosSetCursorShape(std::uint8_t start, std::uint8_t end);

// Function 02h: cursor position, 0-based.
void BiosSetCursorPosition(std::uint8_t row, std::uint8_t col);

// Function 1100h: loads `count` glyphs of `bytes_per_glyph` bytes each into
// font block `block` from character `first` on, keeping the cell height.
void BiosLoadUserFont(const std::uint8_t* glyphs, int count, int first, int block,
                      int bytes_per_glyph);

// Function 1012h / 1017h: write / read a block of DAC registers, three bytes
// (red, green, blue) a register.
void BiosWriteDacBlock(int first, int count, const std::uint8_t* rgb);
void BiosReadDacBlock(int first, int count, std::uint8_t* rgb);

// Port output: 3C8h (DAC write index) and 3C9h (DAC data) are served.
void PortOut(std::uint16_t port, std::uint8_t value);

// The memory of a real-mode segment: A000h (mode-13h screen, 65536 bytes) or
// B800h (text screen, 4000 bytes); nullptr for any other.
std::uint8_t* SegmentMemory(std::uint16_t segment);

// The standard palettes and the built-in font, as a mode set loads them.
const std::array<DacColour, 64>& StandardTextDac();
const std::array<DacColour, 256>& StandardGraphicsDac();
const std::array<std::uint8_t, 16>& StandardTextAttributePalette();
const std::array<std::uint8_t, 256 * kGlyphRows>& BuiltInFont8x16();

}  // namespace platform
