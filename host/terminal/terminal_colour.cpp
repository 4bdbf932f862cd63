// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_colour.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace host::terminal {

namespace {

// The VGA's 16 text colours in the terminal's order (ANSI: red is 1, blue 4).
constexpr std::array<std::uint32_t, 16> kAnsiVga = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int Red(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 16) & 0xFF);
}
int Green(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 8) & 0xFF);
}
int Blue(std::uint32_t rgb) {
  return static_cast<int>(rgb & 0xFF);
}

// Squared distance weighted for the eye (the "red mean" approximation).
int Distance(std::uint32_t a, std::uint32_t b) {
  const int mean = (Red(a) + Red(b)) / 2;
  const int dr = Red(a) - Red(b), dg = Green(a) - Green(b), db = Blue(a) - Blue(b);
  return (((512 + mean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - mean) * db * db) >> 8);
}

int NearestCubeLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

std::uint32_t Rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

void AppendNumber(std::string& out, unsigned value) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  out.append(digits, end);
}

}  // namespace

ColourMode ChooseColourMode(std::string_view colorterm, int terminfo_colours, bool terminfo_rgb) {
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourMode::kTrueColour;
  if (terminfo_rgb || terminfo_colours >= (1 << 24)) return ColourMode::kTrueColour;
  if (terminfo_colours >= 256) return ColourMode::k256;
  return ColourMode::k16;
}

int Nearest256(std::uint32_t rgb) {
  // The nearest cube colour is the nearest level in each component; the
  // grey ramp (8, 18, ... 238) is the other candidate.
  const int r = NearestCubeLevel(Red(rgb)), g = NearestCubeLevel(Green(rgb)),
            b = NearestCubeLevel(Blue(rgb));
  const int cube = 16 + 36 * r + 6 * g + b;
  const int cube_distance = Distance(rgb, Rgb(kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]));
  const int mean = (Red(rgb) + Green(rgb) + Blue(rgb)) / 3;
  int step = (mean - 8 + 5) / 10;
  step = step < 0 ? 0 : (step > 23 ? 23 : step);
  const int grey_level = 8 + 10 * step;
  const int grey_distance = Distance(rgb, Rgb(grey_level, grey_level, grey_level));
  return grey_distance < cube_distance ? 232 + step : cube;
}

int Nearest16(std::uint32_t rgb) {
  int best = 0, best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const int d = Distance(rgb, kAnsiVga[i]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

std::uint32_t TerminalColour(ColourMode mode, std::uint32_t rgb) {
  switch (mode) {
    case ColourMode::kTrueColour:
      return rgb & 0xFFFFFF;
    case ColourMode::k256:
      return static_cast<std::uint32_t>(Nearest256(rgb));
    case ColourMode::k16:
      break;
  }
  return static_cast<std::uint32_t>(Nearest16(rgb));
}

void AppendColourParameters(std::string& out, ColourMode mode, bool foreground,
                            std::uint32_t colour) {
  switch (mode) {
    case ColourMode::kTrueColour:
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(out, static_cast<unsigned>(Red(colour)));
      out += ';';
      AppendNumber(out, static_cast<unsigned>(Green(colour)));
      out += ';';
      AppendNumber(out, static_cast<unsigned>(Blue(colour)));
      return;
    case ColourMode::k256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(out, colour);
      return;
    case ColourMode::k16:
      // 30-37 / 40-47, and the bright ones 90-97 / 100-107.
      AppendNumber(out,
                   (colour < 8 ? (foreground ? 30 : 40) : (foreground ? 90 : 100)) + (colour & 7));
      return;
  }
}

}  // namespace host::terminal
