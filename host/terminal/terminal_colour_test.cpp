// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_colour.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(TerminalColourTest, ModeFromColortermAndTerminfo) {
  struct Case {
    const char* colorterm;
    int colours;
    bool rgb;
    ColourMode mode;
  } cases[] = {
      {"truecolor", 8, false, ColourMode::kTrueColour},
      {"24bit", 256, false, ColourMode::kTrueColour},
      {"", 256, true, ColourMode::kTrueColour},
      {"", 1 << 24, false, ColourMode::kTrueColour},
      {"", 256, false, ColourMode::k256},
      {"yes", 88, false, ColourMode::k16},
      {"", 8, false, ColourMode::k16},
      {"", -1, false, ColourMode::k16},  // no "colors" in the entry
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseColourMode(c.colorterm, c.colours, c.rgb), c.mode)
        << c.colorterm << " " << c.colours << " " << c.rgb;
  }
}

TEST(TerminalColourTest, TheSixteenTextColoursAreTheirOwnNearest) {
  // VGA text colours (attribute order) and the terminal's number for each.
  const std::uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Nearest16(vga[i]), ansi[i]) << i;
  // A fade of white passes through grey on its way to black.
  EXPECT_EQ(Nearest16(0xD0D0D0), 7);
  EXPECT_EQ(Nearest16(0x606060), 8);
  EXPECT_EQ(Nearest16(0x101010), 0);
}

TEST(TerminalColourTest, Nearest256PicksTheCubeOrTheGreyRamp) {
  struct Case {
    std::uint32_t rgb;
    int index;
  } cases[] = {
      {0x000000, 16},  {0xFFFFFF, 231}, {0xFF0000, 196}, {0x0000FF, 21},
      {0x5F87AF, 67},                                                      // exactly a cube colour
      {0x808080, 244}, {0x121212, 233}, {0xEEEEEE, 255}, {0xAA5500, 130},  // brown: (175,95,0)
  };
  for (const Case& c : cases) EXPECT_EQ(Nearest256(c.rgb), c.index) << std::hex << c.rgb;
}

TEST(TerminalColourTest, SgrParametersOfEachMode) {
  struct Case {
    ColourMode mode;
    bool fg;
    std::uint32_t colour;
    const char* text;
  } cases[] = {
      {ColourMode::kTrueColour, true, 0x0A141E, "38;2;10;20;30"},
      {ColourMode::kTrueColour, false, 0xFFFFFF, "48;2;255;255;255"},
      {ColourMode::k256, true, 196, "38;5;196"},
      {ColourMode::k256, false, 16, "48;5;16"},
      {ColourMode::k16, true, 3, "33"},
      {ColourMode::k16, true, 14, "96"},
      {ColourMode::k16, false, 4, "44"},
      {ColourMode::k16, false, 9, "101"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendColourParameters(out, c.mode, c.fg, c.colour);
    EXPECT_EQ(out, c.text);
  }
  EXPECT_EQ(TerminalColour(ColourMode::kTrueColour, 0x123456), 0x123456u);
  EXPECT_EQ(TerminalColour(ColourMode::k256, 0xFF0000), 196u);
  EXPECT_EQ(TerminalColour(ColourMode::k16, 0xFFFF55), 11u);
}

}  // namespace
}  // namespace host::terminal
