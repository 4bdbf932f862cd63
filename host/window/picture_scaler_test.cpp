// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace host::window {
namespace {

// Lines one picture pixel thick, every `period` rows (or columns), in `line`
// on `background`, drawn from `picture` pixels onto `window` pixels: on a
// framebuffer, or (`renderer`) through a renderer (SDL's software renderer
// standing in for a GPU's). Gives, for each line, how many window rows
// (columns) of its colour it became, the blended ones counted by their share.
std::vector<double> LineSizes(Scaling scaling, bool renderer, Size picture, Size window,
                              bool columns, int period, std::uint32_t line,
                              std::uint32_t background) {
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, window.width, window.height, 32, SDL_PIXELFORMAT_RGB888);
  std::vector<std::uint32_t> pixels(std::size_t(picture.width) * std::size_t(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] =
          (columns ? x : y) % period == 0 ? line : background;
    }
  }
  const SDL_Rect dst{0, 0, window.width, window.height};
  if (renderer) {
    SDL_Renderer* software = SDL_CreateSoftwareRenderer(out);
    SDL_Texture* texture =
        SDL_CreateTexture(software, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          picture.width, picture.height);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), picture.width * 4);
    {
      PictureScaler scaler(scaling);
      scaler.Draw(software, texture, picture, dst);
    }
    SDL_RenderPresent(software);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(software);
  } else {
    PictureScaler scaler(scaling);
    scaler.DrawOnSurface(pixels, picture, out, dst);
  }

  auto at = [&](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                  std::ptrdiff_t{y} * out->pitch)[x];
  };
  // The green channel along the axis, as a share of the way from the
  // background to the line; across it every pixel is alike.
  const double from = (background >> 8) & 0xFF, to = (line >> 8) & 0xFF;
  const int along = columns ? window.width : window.height;
  const int lines = columns ? picture.width : picture.height;
  std::vector<double> share(static_cast<std::size_t>(along));
  for (int i = 0; i < along; ++i) {
    const std::uint32_t first = columns ? at(i, 0) : at(0, i);
    share[std::size_t(i)] = (((first >> 8) & 0xFF) - from) / (to - from);
    for (int j = 0; j < (columns ? window.height : window.width); ++j) {
      EXPECT_EQ(columns ? at(i, j) : at(j, i), first) << (columns ? "column " : "row ") << i;
    }
  }
  std::vector<double> sizes;
  for (int p = 0; p < lines; p += period) {
    // The window pixels that picture pixels p-1 to p+1 cover: the line and
    // the background either side of it.
    double sum = 0;
    for (int o = (p - 1) * along / lines; o <= (p + 2) * along / lines; ++o) {
      if (o >= 0 && o < along) sum += share[std::size_t(o)];
    }
    sizes.push_back(sum);
  }
  SDL_FreeSurface(out);
  return sizes;
}

TEST(PictureScaler, SharpGivesEveryPixelItsShare) {
  struct Case {
    const char* what;
    Size picture, window;
    bool columns;
    int period;
    double scale;
    std::uint32_t line, background;
  } cases[] = {
      // Text at 4:3 in a window at scale 1: 1.35 window rows a picture row.
      {"a light line on dark", {720, 400}, {720, 540}, false, 4, 1.35, 0xFFFFFF, 0x000000},
      // A dark line on light: the gap between the two rows of a double line.
      {"a dark gap on light", {720, 400}, {720, 540}, false, 4, 1.35, 0x000000, 0xAAAAAA},
      // Mode 13h at 4:3 in the same window: 2.25 columns a picture column.
      {"mode 13h columns", {320, 200}, {720, 540}, true, 3, 2.25, 0xFFFFFF, 0x000000},
  };
  for (const Case& c : cases) {
    for (bool renderer : {false, true}) {
      const char* where = renderer ? " (renderer)" : " (framebuffer)";
      // Sharp: every line is its share at every phase, exactly on the
      // framebuffer (rounding to 8 bits aside); through the whole multiple
      // and the linear filter to within the filter's sampling.
      const std::vector<double> sharp = LineSizes(Scaling::kSharp, renderer, c.picture, c.window,
                                                  c.columns, c.period, c.line, c.background);
      ASSERT_FALSE(sharp.empty());
      for (double size : sharp) {
        EXPECT_NEAR(size, c.scale, renderer ? 0.35 : 0.02) << c.what << where;
      }
      // Nearest neighbour makes some lines a pixel thicker than others.
      double thinnest = 1e9, thickest = 0;
      for (double size : LineSizes(Scaling::kNearest, renderer, c.picture, c.window, c.columns,
                                   c.period, c.line, c.background)) {
        thinnest = std::min(thinnest, size);
        thickest = std::max(thickest, size);
      }
      EXPECT_EQ(thickest - thinnest, 1) << c.what << where;
    }
  }
}

}  // namespace
}  // namespace host::window
