// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Contents screen images: 4000 bytes, 80 x 25 cells of character and
// attribute, as the text screen memory holds them.
//
// Besides the raw image, two editable forms:
//   - ANSI art (.ans): code page 437 with SGR colour sequences and cursor
//     moves, 80 columns, as ANSI editors write it;
//   - UTF-8 text (25 lines of up to 80 characters; "␀" stands for byte 00)
//     with a colour layer: 25 lines of 80 attributes, each two hex digits
//     (background and blink, then text colour: "1E" is yellow on blue);
//     missing cells are 07 (light grey on black), missing characters blanks.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/render/picture.h"
#include "tools/magtool/base/common.h"

namespace magtool {

inline constexpr int kScreenBytes = platform::kTextMemoryBytes;
using ScreenImage = std::array<std::uint8_t, kScreenBytes>;

// A screen of blanks in attribute `attribute`.
ScreenImage BlankScreen(std::uint8_t attribute = 0x07);

ScreenImage ImportAnsi(std::string_view ans, const std::string& name, Diagnostics& diagnostics);
// Cells whose byte an ANSI file cannot carry (controls) are written as
// blanks, with a warning each.
std::string ExportAnsi(const ScreenImage& screen, Diagnostics& diagnostics);

ScreenImage ImportText(std::string_view text, std::string_view colours,
                       const std::string& text_name, const std::string& colour_name,
                       Diagnostics& diagnostics);
struct ScreenText {
  std::string text, colours;
};
ScreenText ExportText(const ScreenImage& screen);

// The screen as magview shows it: `image` through the reader's own screen
// loader (so a short file is run-time error 100), in the font `font` (a font
// file's bytes through the font loader; empty: the VGA's built-in font), in
// mode 3's standard colours, drawn by the project's renderer (9-dot cells).
// Boots the PC.
host::render::Image RenderScreenFile(const Bytes& image, const Bytes& font);

// Writes an RGB PNG of `image`; refuses to replace any of `inputs`.
void WritePicture(const fs::path& path, const host::render::Image& image,
                  const std::vector<fs::path>& inputs);

}  // namespace magtool
