// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/font_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "tests/support/test_machine.h"

namespace vga {
namespace {

std::string FontFile(std::size_t bytes, int seed) {
  std::string font(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) font[i] = static_cast<char>(i * 13 + seed + (i >> 8));
  return font;
}

// Row r of glyph c in font block 0.
std::uint8_t GlyphRow(int c, int r) {
  return platform::Vga().font[c * platform::kGlyphSlotBytes + r];
}

TEST(LoadFont, A4096ByteFileReplacesEveryGlyphAndKeepsTheText) {
  testsupport::TestMachine machine;
  ResetFontBuffer();
  std::string font = FontFile(4096, 1);
  machine.WriteFile("res2/FE_8X16.FNT", font);
  platform::Vga().text[0] = 'K';
  auto text = platform::Vga().text;
  ASSERT_FALSE(machine.Run([] { LoadFont(".\\res2\\fe_8x16.fnt", 16); }));
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 16; ++r) {
      ASSERT_EQ(GlyphRow(c, r), static_cast<std::uint8_t>(font[c * 16 + r])) << c << "/" << r;
    }
  }
  EXPECT_EQ(platform::Vga().text, text);
}

TEST(LoadFont, AShortFileLeavesTheRestOfTheBufferAsItWas) {
  testsupport::TestMachine machine;
  ResetFontBuffer();
  std::string half = FontFile(2048, 2);
  machine.WriteFile("res2/half.fnt", half);
  ASSERT_FALSE(machine.Run([] { LoadFont(".\\res2\\half.fnt", 16); }));
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 16; ++r) {
      std::uint8_t expected = c < 128 ? static_cast<std::uint8_t>(half[c * 16 + r]) : 0;
      ASSERT_EQ(GlyphRow(c, r), expected) << c << "/" << r;
    }
  }

  // After a full font, the same short file keeps glyphs 128..255 of the full one.
  std::string full = FontFile(4096, 3);
  machine.WriteFile("res2/full.fnt", full);
  ASSERT_FALSE(machine.Run([] {
    LoadFont(".\\res2\\full.fnt", 16);
    LoadFont(".\\res2\\half.fnt", 16);
  }));
  EXPECT_EQ(GlyphRow(127, 15), static_cast<std::uint8_t>(half[127 * 16 + 15]));
  EXPECT_EQ(GlyphRow(128, 0), static_cast<std::uint8_t>(full[128 * 16]));
  EXPECT_EQ(GlyphRow(255, 15), static_cast<std::uint8_t>(full[4095]));
}

TEST(LoadFont, GlyphsTallerThan16LoadOnlyWhatTheBufferHolds) {
  testsupport::TestMachine machine;
  std::string font = FontFile(4096, 4);
  machine.WriteFile("res2/tall.fnt", font);
  ASSERT_FALSE(machine.Run([] { LoadFont(".\\res2\\tall.fnt", 32); }));
  EXPECT_EQ(GlyphRow(127, 31), static_cast<std::uint8_t>(font[4095]));
  const auto& builtIn = platform::BuiltInFont8x16();
  for (int r = 0; r < 16; ++r) EXPECT_EQ(GlyphRow(200, r), builtIn[200 * 16 + r]) << r;
}

TEST(LoadFont, AMissingFileIsFileNotFoundAndLoadsNothing) {
  testsupport::TestMachine machine;
  auto font = platform::Vga().font;
  auto halt = machine.Run([] { LoadFont(".\\res2\\fe_8x16.fnt", 16); });
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 2);
  EXPECT_EQ(halt->report.rfind("Runtime error 002 at ", 0), 0u) << halt->report;
  EXPECT_EQ(platform::Vga().font, font);
}

}  // namespace
}  // namespace vga
