// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text font: 256 glyphs of 8 x 16 pixels from a file into font block 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vga {

inline constexpr std::size_t FontBufferBytes = 4096;  // 256 glyphs of 16 bytes

struct FontLoader {
  // Glyph c at bytes 16c..16c+15. Kept from one LoadFont to the next: a
  // short file leaves the rest as it was.
  std::array<std::uint8_t, FontBufferBytes> FontBuffer;
};

extern FontLoader fontLoader;  // zero when the program starts

// Reads up to 4096 bytes of the file `path` (a DOS path, cut to 255
// characters) into FontBuffer and loads its 256 glyphs of `glyphHeight`
// bytes into font block 0.
void LoadFont(std::string_view path, std::uint8_t glyphHeight);

// FontBuffer back to all zero, as at the start of the program.
void ResetFontBuffer();

}  // namespace vga
