// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours as a terminal is told them: 24-bit where it has that, else the
// nearest of the 256-colour palette, else of the 16 standard colours.
#include <cstdint>
#include <string>
#include <string_view>

namespace host::terminal {

enum class ColourMode { kTrueColour, k256, k16 };

// COLORTERM "truecolor" or "24bit", or a terminfo entry with the RGB flag or
// 2^24 colours: true colour; 256 or more terminfo colours: 256; else 16.
ColourMode ChooseColourMode(std::string_view colorterm, int terminfo_colours, bool terminfo_rgb);

// The nearest entry of the 6x6x6 cube and the grey ramp (16..255); the first
// 16 are left out, since each terminal has its own idea of them.
int Nearest256(std::uint32_t rgb);
// The nearest of the 16 VGA text colours, numbered as the terminal numbers
// them (0 black, 1 red, 2 green, 3 yellow, 4 blue, ... 8-15 the bright ones).
int Nearest16(std::uint32_t rgb);

// `rgb` (0x00RRGGBB) as the terminal colour of `mode`: the RGB value itself
// in true colour, a palette index otherwise.
std::uint32_t TerminalColour(ColourMode mode, std::uint32_t rgb);

// Appends the SGR parameters (no CSI, no "m") that set the foreground or
// background to a terminal colour of `mode`.
void AppendColourParameters(std::string& out, ColourMode mode, bool foreground,
                            std::uint32_t colour);

}  // namespace host::terminal
