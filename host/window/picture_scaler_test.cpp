#include "host/window/picture_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace host::window {
namespace {

// Lines one picture row high, every 4th row, drawn as 720x400 text is in
// the 4:3 window at scale 1: 1.35 window rows for each picture row. Gives,
// for each line, how many window rows of its colour it became (the blended
// rows counted by their share).
std::vector<double> LineHeights(Scaling scaling, std::uint32_t line, std::uint32_t background) {
  constexpr int kWidth = 720, kHeight = 400, kOutHeight = 540;
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kOutHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(out);
  SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  std::vector<std::uint32_t> pixels(std::size_t{kWidth} * kHeight, background);
  for (int y = 0; y < kHeight; y += 4) {
    std::fill_n(pixels.begin() + std::ptrdiff_t{y} * kWidth, kWidth, line);
  }
  SDL_UpdateTexture(picture, nullptr, pixels.data(), kWidth * 4);
  {
    PictureScaler scaler(scaling);
    scaler.Draw(renderer, picture, pixels, {kWidth, kHeight}, SDL_Rect{0, 0, kWidth, kOutHeight});
  }
  SDL_RenderPresent(renderer);

  // The green channel, as a share of the way from the background to the line.
  const double from = (background >> 8) & 0xFF, to = (line >> 8) & 0xFF;
  std::vector<double> share(kOutHeight);
  for (int y = 0; y < kOutHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<std::uint8_t*>(out->pixels) + std::ptrdiff_t{y} * out->pitch);
    share[y] = (((row[kWidth / 2] >> 8) & 0xFF) - from) / (to - from);
    // The width is a whole multiple (1): every column alike.
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(row[x], row[0]) << "row " << y;
  }
  std::vector<double> heights;
  for (int y = 0; y < kHeight; y += 4) {
    // The window rows that picture rows y-1 to y+1 cover: the line and the
    // background either side of it.
    double sum = 0;
    for (int o = (y - 1) * kOutHeight / kHeight; o <= (y + 2) * kOutHeight / kHeight; ++o) {
      if (o >= 0 && o < kOutHeight) sum += share[o];
    }
    heights.push_back(sum);
  }
  SDL_DestroyTexture(picture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(out);
  return heights;
}

TEST(PictureScaler, SharpGivesEveryRowItsShareAt135Percent) {
  struct Case {
    const char* what;
    std::uint32_t line, background;
  } cases[] = {
      {"a light line on dark", 0xFFFFFF, 0x000000},
      // A dark line on light: the gap between the two rows of a double line.
      {"a dark gap on light", 0x000000, 0xAAAAAA},
  };
  for (const Case& c : cases) {
    // Sharp: every line is 1.35 rows at every phase (rounding to 8 bits aside).
    for (double height : LineHeights(Scaling::kSharp, c.line, c.background)) {
      EXPECT_NEAR(height, 1.35, 0.02) << c.what;
    }
    // Nearest neighbour makes some lines 1 row high and others 2.
    int one = 0, two = 0;
    for (double height : LineHeights(Scaling::kNearest, c.line, c.background)) {
      one += height == 1;
      two += height == 2;
    }
    EXPECT_EQ(one + two, 100) << c.what;
    EXPECT_GT(one, 0) << c.what;
    EXPECT_GT(two, 0) << c.what;
  }
}

}  // namespace
}  // namespace host::window
