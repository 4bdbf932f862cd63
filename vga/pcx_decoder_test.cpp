// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/pcx_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "vga/pcx_picture.h"

namespace vga {
namespace {

constexpr std::uint8_t Untouched = 0xEE;
using Screen = std::array<std::uint8_t, 65536>;

Screen Decode(const std::vector<std::string>& blocks) {
  Screen screen;
  screen.fill(Untouched);
  PcxDecoder decoder(screen.data());
  for (const std::string& block : blocks)
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
  return screen;
}

TEST(PcxDecoder, BlocksSplitAnywhereDecodeAsOne) {
  // Literals, a run of 0, a run byte of 192 and more as a literal's coding,
  // a run ending on the last byte: every split of it into two blocks, and one
  // byte a block, give what one block gives.
  const std::string data("\x01\xC0\x55\xC3\x09\x02\xC1\xF0\xFF\x7E\x03\xC2", 12);
  const Screen whole = Decode({data});
  std::vector<std::uint8_t> expected = {1, 9, 9, 9, 2, 0xF0};
  expected.insert(expected.end(), 63, 0x7E);
  expected.push_back(3);
  expected.push_back(Untouched);  // the last run byte has no value: nothing
  EXPECT_EQ(std::vector<std::uint8_t>(whole.begin(), whole.begin() + expected.size()), expected);
  for (std::size_t at = 0; at <= data.size(); ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(Decode({data.substr(0, at), data.substr(at)}), whole);
  }
  std::vector<std::string> bytes;
  for (char c : data) bytes.emplace_back(1, c);
  EXPECT_EQ(Decode(bytes), whole);
}

TEST(PcxDecoder, StopsAt64000PixelsAndARunWaitsForItsValue) {
  // 64000 pixels in runs of 50, then data that must not be used.
  std::string data;
  for (int i = 0; i < 1280; ++i) data += "\xF2\x11";
  Screen screen;
  screen.fill(Untouched);
  PcxDecoder decoder(screen.data());
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(data.data()), data.size() - 2);
  EXPECT_FALSE(decoder.Done());
  decoder.Feed(reinterpret_cast<const std::uint8_t*>("\xF2"), 1);  // its value never comes
  EXPECT_FALSE(decoder.Done());
  EXPECT_EQ(screen[PicturePixels - 51], 0x11);
  EXPECT_EQ(screen[PicturePixels - 50], Untouched);
  decoder.Feed(reinterpret_cast<const std::uint8_t*>("\x22\x33"), 2);
  EXPECT_TRUE(decoder.Done());
  EXPECT_EQ(screen[PicturePixels - 50], 0x22);
  EXPECT_EQ(screen[PicturePixels - 1], 0x22);
  EXPECT_EQ(screen[PicturePixels], Untouched);
}

}  // namespace
}  // namespace vga
