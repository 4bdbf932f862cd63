// SPDX-License-Identifier: GPL-3.0-or-later
// The intro picture: PNG to PCX and back through the reader's loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/formats/pcx.h"

namespace magtool {
namespace {

PngPicture Indexed320(std::mt19937& random) {
  IndexedPicture p;
  p.width = 320, p.height = 200;
  for (int i = 0; i < 256; ++i)
    p.palette.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                         static_cast<std::uint8_t>(random())});
  // Runs of every length, values above C0h, changes at every pixel.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      p.index.push_back(y < 50 ? static_cast<std::uint8_t>(random())
                               : static_cast<std::uint8_t>(0xC0 + (x / (1 + y % 70)) % 64));
    }
  }
  PngPicture png;
  png.rgba.width = 320, png.rgba.height = 200;
  for (std::uint8_t i : p.index) {
    png.rgba.rgba.insert(png.rgba.rgba.end(), p.palette[i].begin(), p.palette[i].end());
    png.rgba.rgba.push_back(255);
  }
  png.indexed = p;
  return png;
}

TEST(Pcx, APalettePictureKeepsItsNumbersThroughTheReadersLoader) {
  std::mt19937 random(3);
  const PngPicture png = Indexed320(random);
  const ConvertedPicture picture = ConvertToPicture(png, {});
  EXPECT_FALSE(picture.quantised);
  const PcxFile file = EncodePcx(picture.picture);
  const LoadedPicture loaded = LoadPcxAsReader(file.bytes);
  EXPECT_EQ(loaded.pixels_decoded, 64000);
  EXPECT_EQ(loaded.pixels, png.indexed->index);
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(loaded.dac[i][k], png.indexed->palette[i][k] >> 2);
  }
  // And back to a palette PNG with the same numbers and palette.
  const IndexedPicture back = IndexedFromLoaded(loaded, file.bytes);
  EXPECT_EQ(back.index, png.indexed->index);
  EXPECT_EQ(back.palette, png.indexed->palette);
}

TEST(Pcx, TheSampleIntroGoesToAPngAndComesBackTheSame) {
  const Bytes pcx = ReadFile(testing::kSampleIssue / "res2" / "intro.pcx");
  const LoadedPicture loaded = LoadPcxAsReader(pcx);
  PngPicture png;
  png.indexed = IndexedFromLoaded(loaded, pcx);
  png.rgba.width = 320, png.rgba.height = 200;
  png.rgba.rgba.assign(320 * 200 * 4, 255);
  EXPECT_EQ(EncodePcx(ConvertToPicture(png, {}).picture).bytes, pcx);
}

RgbaPicture Gradient(int w, int h) {
  RgbaPicture p;
  p.width = w, p.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      p.rgba.push_back(static_cast<std::uint8_t>(x * 255 / (w - 1)));
      p.rgba.push_back(static_cast<std::uint8_t>(y * 255 / (h - 1)));
      p.rgba.push_back(static_cast<std::uint8_t>((x + y) % 256));
      p.rgba.push_back(255);
    }
  }
  return p;
}

TEST(Pcx, AnyPictureIsFittedAndReducedTo256Colours) {
  PngPicture png;
  png.rgba = Gradient(640, 480);  // 4:3, thousands of colours
  for (bool dither : {false, true}) {
    PcxOptions options;
    options.dither = dither;
    const ConvertedPicture picture = ConvertToPicture(png, options);
    EXPECT_TRUE(picture.quantised);
    EXPECT_LE(picture.colours, 256);
    // Close to the original: the mean error of each component is small.
    double error = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const auto& c = picture.picture.palette[picture.picture.pixels[y * 320 + x]];
        const int sx = x * 2, sy = y * 480 / 200;
        for (int k = 0; k < 2; ++k)
          error += std::abs(c[k] - png.rgba.rgba[(sy * 640 + sx) * 4 + k]);
      }
    }
    // Dithering trades a larger error at each pixel for smooth areas.
    EXPECT_LT(error / (320 * 200 * 2), dither ? 10.0 : 6.0) << (dither ? "dithered" : "plain");
  }
}

TEST(Pcx, AWidePictureGetsBarsAboveAndBelow) {
  PngPicture png;
  png.rgba = Gradient(1600, 900);  // 16:9
  PcxOptions options;
  options.background = {255, 0, 255};
  const ConvertedPicture picture = ConvertToPicture(png, options);
  // Reduced colours are near, not always equal, to the ones asked for.
  auto magenta = [](const ConvertedPicture& p, int x, int y) {
    const auto& c = p.picture.palette[p.picture.pixels[y * 320 + x]];
    return c[0] > 245 && c[1] < 10 && c[2] > 245;
  };
  // 16:9 on the 4:3 screen fills 3/4 of its height: 150 of 200 rows.
  EXPECT_TRUE(magenta(picture, 160, 0));
  EXPECT_TRUE(magenta(picture, 160, 24));
  EXPECT_FALSE(magenta(picture, 160, 25));
  EXPECT_FALSE(magenta(picture, 160, 174));
  EXPECT_TRUE(magenta(picture, 160, 175));
  EXPECT_TRUE(magenta(picture, 160, 199));
  // Stretched, it fills the screen.
  options.fit = Fit::kStretch;
  EXPECT_FALSE(magenta(ConvertToPicture(png, options), 160, 0));
}

TEST(Pcx, DataThatEndsEarlyIsSeen) {
  std::mt19937 random(5);
  const PcxFile file = EncodePcx(ConvertToPicture(Indexed320(random), {}).picture);
  // 1000 bytes of coded pixels, then a palette of zeros (768 more pixels).
  Bytes cut(128 + 1000 + 768, 0);
  std::copy_n(file.bytes.begin(), 128 + 1000, cut.begin());
  const int decoded = LoadPcxAsReader(cut).pixels_decoded;
  EXPECT_GT(decoded, 768);
  EXPECT_LE(decoded, 1000 + 768);
}

}  // namespace
}  // namespace magtool
