// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text fonts: a console font (PSF 1 or 2 with its Unicode table, gzip
// compressed or not, or BDF) made into the magazine's font file: 256 glyphs
// of 8x16 in code page 437 order, 16 bytes each, bit 7 the leftmost pixel,
// 4096 bytes in all.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/render/picture.h"
#include "tools/magtool/base/common.h"

namespace magtool {

inline constexpr int kFontGlyphs = 256;
inline constexpr int kGlyphRows = 16;
inline constexpr std::size_t kFontFileBytes = kFontGlyphs * kGlyphRows;

struct ConsoleFont {
  using Glyph = std::vector<std::uint8_t>;  // kGlyphRows bytes
  // A glyph's table entry names first the character it was drawn for; the
  // ones after it borrow its shape (a font short of room may show "║" with
  // the glyph of "│").
  struct CharEntry {
    int glyph;
    bool own;
  };
  std::string name;  // for messages
  std::vector<Glyph> glyphs;
  std::map<char32_t, CharEntry> by_char;
};

// Reads `bytes` (named `name` in messages) by its content: PSF1, PSF2, BDF,
// any of them gzip-compressed.
ConsoleFont ParseConsoleFont(const Bytes& bytes, const std::string& name);

// A font to take missing characters from: any font ParseConsoleFont reads,
// or a 4096-byte magazine font (its glyphs in code page 437 order).
ConsoleFont ParseFallbackFont(const Bytes& bytes, const std::string& name);

struct FontConversion {
  Bytes font;                      // 4096 bytes
  std::vector<std::string> notes;  // every substitution and blank
  int found = 0, substituted = 0, blank = 0;
};

// Maps each byte to its Unicode character and that to a glyph: of the first
// font, else of a fallback, else a look-alike character's (the triangle for
// the pointer), else a glyph lent by another character; else blank. Byte 00h
// is always blank.
FontConversion ConvertToCodePage437(const std::vector<ConsoleFont>& fonts);

// The font as C++ source defining `function` (with namespace), declared in
// `include`; `notes` become comment lines at the top.
std::string FontAsCppSource(const Bytes& font, const std::string& function,
                            const std::string& include, const std::vector<std::string>& notes);

// A picture of a font file (any size, read through the font loader as the
// reader reads it): the 256 glyphs in a table with their codes and a few
// lines of sample text. Boots the PC.
host::render::Image FontSpecimen(const Bytes& font, const std::string& title);

}  // namespace magtool
