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

// Sharp on a framebuffer, as its definition says: each window pixel's share
// of the at most 2x2 picture pixels it covers, across first (to 8 bits),
// then down (to 8 bits).
std::vector<std::uint32_t> SharpByDefinition(const std::vector<std::uint32_t>& pixels, Size picture,
                                             Size window) {
  struct Tap {
    int index;
    int share;  // of picture pixel `index`, in 256ths; the rest is the next one's
  };
  auto taps = [](int from, int to) {
    std::vector<Tap> out;
    for (int i = 0; i < to; ++i) {
      const std::int64_t start = std::int64_t{i} * from, end = start + from;
      const std::int64_t index = start / to, boundary = (index + 1) * to;
      out.push_back({static_cast<int>(index),
                     end <= boundary ? 256 : static_cast<int>((boundary - start) * 256 / from)});
    }
    return out;
  };
  auto blend = [](std::uint32_t a, std::uint32_t b, int share) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      out |= ((ca * std::uint32_t(share) + cb * std::uint32_t(256 - share)) >> 8) << shift;
    }
    return out;
  };
  const std::vector<Tap> across = taps(picture.width, window.width);
  const std::vector<Tap> down = taps(picture.height, window.height);
  auto at = [&](int x, int y) {
    return pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
  };
  auto row_pixel = [&](int x, int y) {
    const Tap& t = across[std::size_t(x)];
    return t.share == 256 ? at(t.index, y) : blend(at(t.index, y), at(t.index + 1, y), t.share);
  };
  std::vector<std::uint32_t> out;
  for (int y = 0; y < window.height; ++y) {
    const Tap& t = down[std::size_t(y)];
    for (int x = 0; x < window.width; ++x) {
      out.push_back(t.share == 256
                        ? row_pixel(x, t.index)
                        : blend(row_pixel(x, t.index), row_pixel(x, t.index + 1), t.share));
    }
  }
  return out;
}

TEST(PictureScaler, SharpOnAFramebufferIsExact) {
  struct Case {
    Size picture, window;
  } cases[] = {
      {{320, 200}, {720, 540}},    // mode 13h, 4:3 at scale 1
      {{320, 200}, {1440, 1080}},  // and at scale 2
      {{320, 200}, {500, 300}},    // under twice the picture on both axes
      {{720, 400}, {720, 540}},    // text: as wide as the window
      {{320, 200}, {5760, 321}},   // 18 window pixels a picture pixel across
  };
  std::uint32_t seed = 7;
  for (const Case& c : cases) {
    std::vector<std::uint32_t> pixels(std::size_t(c.picture.width) * std::size_t(c.picture.height));
    for (std::uint32_t& p : pixels) {
      seed = seed * 1103515245u + 12345u;
      p = (seed >> 8) & 0xFFFFFF;
    }
    // Inside a larger surface, with a border that must stay untouched.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, c.window.width + 6, c.window.height + 4,
                                                      32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(out, nullptr, 0x123456);
    PictureScaler scaler(Scaling::kSharp);
    const SDL_Rect dst{3, 2, c.window.width, c.window.height};
    scaler.DrawOnSurface(pixels, c.picture, out, dst);
    // Then only what changed: a block (drawn alone), then the first pixel
    // and the last.
    std::vector<RowChange> changes(std::size_t(c.picture.height));
    auto change = [&](int x, int y) {
      pixels[std::size_t(y) * std::size_t(c.picture.width) + std::size_t(x)] ^= 0x808080;
      RowChange& row = changes[std::size_t(y)];
      row =
          row.empty() ? RowChange{x, x} : RowChange{std::min(row.first, x), std::max(row.last, x)};
    };
    for (int y = 10; y < 20; ++y) {
      for (int x = 5; x < 50; ++x) change(x, y);
    }
    const SDL_Rect drawn = scaler.DrawOnSurface(pixels, c.picture, out, dst, &changes);
    EXPECT_LT(drawn.w * drawn.h, dst.w * dst.h / 4);
    changes.assign(changes.size(), RowChange{});
    change(0, 0);
    change(c.picture.width - 1, c.picture.height - 1);
    scaler.DrawOnSurface(pixels, c.picture, out, dst, &changes);
    const std::vector<std::uint32_t> expected = SharpByDefinition(pixels, c.picture, c.window);
    int wrong = 0, border = 0;
    for (int y = 0; y < out->h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(out->pixels) + std::ptrdiff_t{y} * out->pitch);
      for (int x = 0; x < out->w; ++x) {
        const bool inside = x >= 3 && x < 3 + c.window.width && y >= 2 && y < 2 + c.window.height;
        if (!inside) {
          border += row[x] != 0x123456;
        } else if (row[x] != expected[std::size_t(y - 2) * std::size_t(c.window.width) +
                                      std::size_t(x - 3)]) {
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.picture.width << "x" << c.picture.height << " onto " << c.window.width
                        << "x" << c.window.height;
    EXPECT_EQ(border, 0) << c.window.width << "x" << c.window.height;
    SDL_FreeSurface(out);
  }
}

}  // namespace
}  // namespace host::window
