// SPDX-License-Identifier: GPL-3.0-or-later
#include "twister/twister_bar_images.h"

#include <gtest/gtest.h>

#include <vector>

#include "twister/twister_tables.h"

namespace twister {
namespace {

class TwisterBarImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twisterTables = TwisterTables{};
    barImages = {};
    BuildTables();
    BuildBarImages();
  }
  const TwisterTables& t = twisterTables;
};

// The line a bar lies on when not moved sideways, pixel by pixel.
std::vector<std::uint8_t> Line(int k) {
  const TwisterTables& t = twisterTables;
  std::vector<std::uint8_t> line(320, 0);
  int x = t.BarLeft[k];
  for (int n = 0; n < t.FaceWidth1[k]; ++n) line[x++] = t.FaceColour1[k];
  for (int n = 0; n < t.FaceWidth2[k]; ++n) line[x++] = t.FaceColour2[k];
  return line;
}

TEST_F(TwisterBarImagesTest, EveryImageIsItsBarsLineAndTheBarFitsIn) {
  for (int k = 0; k < 256; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(t.BarLeft[k], BarImageLeft);
    EXPECT_LE(t.BarLeft[k] + t.FaceWidth1[k] + t.FaceWidth2[k], BarImageLeft + BarImageBytes);
    const std::vector<std::uint8_t> line = Line(k);
    const std::vector<std::uint8_t> window(line.begin() + BarImageLeft,
                                           line.begin() + BarImageLeft + BarImageBytes);
    EXPECT_EQ(std::vector<std::uint8_t>(barImages[k].Pixels.begin(), barImages[k].Pixels.end()),
              window);
  }
}

struct ImageCase {
  int k, first, last;  // image pixels [first, last) are the bar
  std::uint8_t colour1, colour2;
};

// One span only at the ends, the widest bar in the middle.
constexpr ImageCase kImages[] = {
    {0, 18, 78, 2, 44},
    {255, 18, 78, 43, 61},
    {128, 6, 90, 19, 61},
};

TEST_F(TwisterBarImagesTest, ImagesAtTellingSteps) {
  for (const ImageCase& c : kImages) {
    SCOPED_TRACE(c.k);
    const auto& pixels = barImages[c.k].Pixels;
    const int split = c.first + t.FaceWidth1[c.k];
    for (int x = 0; x < BarImageBytes; ++x) {
      const std::uint8_t expected =
          x < c.first || x >= c.last ? 0 : (x < split ? c.colour1 : c.colour2);
      EXPECT_EQ(pixels[x], expected) << x;
    }
  }
}

}  // namespace
}  // namespace twister
