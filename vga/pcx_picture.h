// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 320x200, 256-colour PCX picture loader and the DAC register write.
#include <cstdint>

namespace vga {

inline constexpr std::uint32_t PcxHeaderBytes = 128;
inline constexpr std::uint32_t PcxPaletteBytes = 768;
inline constexpr std::uint32_t PixelBlockBytes = 65535;
inline constexpr std::uint32_t PicturePixels = 64000;

// Decodes picture `picture` of the picture table into the 64 KB segment
// `segment`, after setting the DAC from its palette when `loadPalette`.
// False when the picture number is not in the table (nothing is touched).
bool LoadPicture(std::int16_t picture, std::uint16_t segment, bool loadPalette);

// One DAC register through ports 3C8h and 3C9h; components 0..63.
void SetDacColour(std::uint8_t reg, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace vga
