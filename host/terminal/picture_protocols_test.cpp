// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/picture_protocols.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/native/png_reader_for_tests.h"

namespace host::terminal {
namespace {

std::string FromBase64(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// A picture with every DAC register and edges in both directions.
struct Fixture {
  render::IndexedImage image{320, 200, std::vector<std::uint8_t>(320 * 200)};
  std::array<std::uint32_t, 256> colours{};
  Fixture() {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        image.pixels[y * 320 + x] = static_cast<std::uint8_t>(x ^ (y * 7));
    for (int i = 0; i < 256; ++i) {
      colours[i] = render::DacColourToRgb({static_cast<std::uint8_t>(i & 63),
                                           static_cast<std::uint8_t>((i * 5) & 63),
                                           static_cast<std::uint8_t>(63 - (i & 63))});
    }
  }
  // The --png picture's pixel under the scaled picture's (x, y).
  std::uint32_t Expected(PictureScale s, int x, int y) const {
    return colours[image.pixels[(y / s.sy) * 320 + x / s.sx]];
  }
};

TEST(PictureProtocolsTest, TheScaleIsTheLargestWholeOneThatFits) {
  struct Case {
    int width, height;
    PictureScale scale;
  } cases[] = {
      {319, 400, {0, 0}}, {320, 200, {1, 1}},  {640, 400, {2, 2}},   {959, 1000, {2, 2}},
      {960, 800, {3, 4}}, {1280, 999, {3, 4}}, {1600, 1200, {5, 6}}, {3000, 1200, {5, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePictureScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
  }
}

TEST(PictureProtocolsTest, KittyAndItermBytesDecodeBackToThePicture) {
  Fixture f;
  for (PictureScale scale : {PictureScale{1, 1}, PictureScale{3, 4}}) {
    // kitty: chunks of at most 4096, the first with the keys, the last m=0.
    std::string kitty;
    EncodeKitty(f.image, f.colours, scale, kitty);
    ASSERT_TRUE(kitty.starts_with("\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1,m=1;"));
    std::string payload;
    std::size_t at = 0, chunks = 0;
    while ((at = kitty.find("\x1b_G", at)) != std::string::npos) {
      const std::size_t semicolon = kitty.find(';', at), end = kitty.find("\x1b\\", at);
      ASSERT_LE(end - semicolon - 1, 4096u);
      payload += kitty.substr(semicolon + 1, end - semicolon - 1);
      at = end;
      ++chunks;
    }
    EXPECT_NE(kitty.rfind("m=0;"), std::string::npos);
    // iTerm2: one OSC 1337 with the size of the file and the picture's pixels.
    std::string iterm;
    EncodeIterm(f.image, f.colours, scale, iterm);
    const std::string head = "\x1b]1337;File=inline=1;size=";
    ASSERT_TRUE(iterm.starts_with(head));
    ASSERT_EQ(iterm.back(), '\a');
    const std::size_t colon = iterm.find(':');
    const std::string png = FromBase64(iterm.substr(colon + 1, iterm.size() - colon - 2));
    EXPECT_NE(iterm.find("size=" + std::to_string(png.size()) +
                         ";width=" + std::to_string(scale.width()) +
                         "px;height=" + std::to_string(scale.height()) + "px"),
              std::string::npos);

    for (const std::string& bytes : {FromBase64(payload), png}) {
      const std::vector<std::uint32_t> pixels = render::DecodePngRgb(bytes);
      ASSERT_EQ(pixels.size(), static_cast<std::size_t>(scale.width()) * scale.height());
      for (int y = 0; y < scale.height(); ++y)
        for (int x = 0; x < scale.width(); ++x)
          ASSERT_EQ(pixels[y * scale.width() + x], f.Expected(scale, x, y)) << x << "," << y;
    }
  }
}

TEST(PictureProtocolsTest, SixelDecodesBackToThePictureInItsPercentColours) {
  Fixture f;
  const PictureScale scale{2, 2};
  std::string sixel;
  EncodeSixel(f.image, f.colours, scale, sixel);
  ASSERT_TRUE(sixel.starts_with("\x1bP0;1;0q\"1;1;640;400"));
  ASSERT_TRUE(sixel.ends_with("\x1b\\"));
  // A small decoder: colour registers, runs, $ and -.
  std::array<std::uint32_t, 256> registers{};
  std::vector<std::uint32_t> pixels(640 * 400, 0xFFFFFFFF);
  std::size_t i = sixel.find('q') + 1;
  while (sixel[i] != '#') ++i;
  int colour = 0, x = 0, band = 0;
  auto number = [&] {
    int n = 0;
    while (std::isdigit(static_cast<unsigned char>(sixel[i]))) n = n * 10 + (sixel[i++] - '0');
    return n;
  };
  const std::size_t end = sixel.size() - 2;
  while (i < end) {
    const char c = sixel[i];
    if (c == '#') {
      ++i;
      colour = number();
      if (sixel[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2);
        int rgb[3];
        for (int& component : rgb) {
          ++i;
          component = (number() * 255 + 50) / 100;
        }
        registers[colour] = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
      }
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      band += 6;
      ++i;
    } else {
      int count = 1;
      if (c == '!') {
        ++i;
        count = number();
      }
      const int bits = sixel[i++] - '?';
      for (int k = 0; k < count; ++k, ++x)
        for (int b = 0; b < 6; ++b)
          if (bits & (1 << b)) pixels[(band + b) * 640 + x] = registers[colour];
    }
  }
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t want = f.Expected(scale, x, y), got = pixels[y * 640 + x];
      for (int shift : {16, 8, 0}) {
        // Percentages: within a step of 255/100.
        ASSERT_LE(std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)), 2)
            << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace host::terminal
