// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/video_bios.h"

namespace platform {
namespace {

TEST(Cp437, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_EQ(UnicodeToCp437(cp), b) << "byte " << b << " U+" << std::hex << unsigned(cp);
  }
}

TEST(Cp437, TellingEntries) {
  struct Case {
    std::uint8_t byte;
    char32_t cp;
  };
  const Case cases[] = {
      {0x00, U'\0'}, {0x01, U'☺'}, {0x0F, U'☼'}, {0x1F, U'▼'},      {0x41, U'A'}, {0x7F, U'⌂'},
      {0xA4, U'ñ'},  {0xA8, U'¿'}, {0xAD, U'¡'}, {0xB3, U'│'},      {0xC9, U'╔'}, {0xDB, U'█'},
      {0xE1, U'ß'},  {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp) << "byte " << int(c.byte);
    EXPECT_EQ(UnicodeToCp437(c.cp), c.byte) << "byte " << int(c.byte);
  }
}

TEST(Cp437, CharactersOutsideTheCodePage) {
  for (char32_t cp : {U'\u0001', U'\u000A', U'\u007F', U'€', U'β', U'\U0001F600'})
    EXPECT_EQ(UnicodeToCp437(cp), -1) << "U+" << std::hex << unsigned(cp);
}

TEST(BuiltInFont, EveryGlyphDrawnButTheBlanks) {
  const auto& font = BuiltInFont8x16();
  for (int c = 0; c < 256; ++c) {
    const auto first = font.begin() + c * 16;
    const bool blank = std::all_of(first, first + 16, [](std::uint8_t row) { return row == 0; });
    EXPECT_EQ(blank, c == 0x00 || c == 0x20 || c == 0xFF) << "glyph " << c;
  }
  const auto full = font.begin() + 0xDB * 16;
  EXPECT_TRUE(std::all_of(full, full + 16, [](std::uint8_t row) { return row == 0xFF; }));
}

}  // namespace
}  // namespace platform
