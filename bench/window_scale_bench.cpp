// SPDX-License-Identifier: GPL-3.0-or-later
// The window's sharp scaling of a 320x200 picture into a framebuffer (no
// GPU), against what SDL's software renderer does for the floor program
// (window_floor.cpp): the picture stretched by the nearest pixel. Both draw
// the whole picture, into memory of our own (no window).
//   - BM_Sharp/W/H: PictureScaler::DrawOnSurface, sharp, onto WxH;
//   - BM_SdlNearest/W/H: SDL_BlitScaled onto WxH.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/window/picture_scaler.h"

namespace {

// A picture of horizontal runs of colour, as a mode-13h frame mostly is.
std::vector<std::uint32_t> MakePicture() {
  std::vector<std::uint32_t> pixels(320 * 200);
  std::uint32_t seed = 1;
  for (int y = 0; y < 200; ++y) {
    std::uint32_t colour = 0;
    for (int x = 0; x < 320; ++x) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 16 == 0) colour = seed & 0xFFFFFF;
      pixels[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)] = colour;
    }
  }
  return pixels;
}

void BM_Sharp(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::vector<std::uint32_t> picture = MakePicture();
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  host::window::PictureScaler scaler(host::Scaling::kSharp);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    scaler.PictureChanged();
    scaler.DrawOnSurface(picture, {320, 200}, out, SDL_Rect{0, 0, width, height});
    benchmark::DoNotOptimize(out->pixels);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(out);
}

void BM_SdlNearest(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::vector<std::uint32_t> picture = MakePicture();
  SDL_Surface* in = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), 320, 200, 32, 320 * 4,
                                                       SDL_PIXELFORMAT_RGB888);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  SDL_SetSurfaceBlendMode(in, SDL_BLENDMODE_NONE);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    SDL_Rect to{0, 0, width, height};
    SDL_BlitScaled(in, nullptr, out, &to);
    benchmark::DoNotOptimize(out->pixels);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(out);
  SDL_FreeSurface(in);
}

BENCHMARK(BM_Sharp)->Args({1440, 1080})->Args({720, 540})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlNearest)->Args({1440, 1080})->Args({720, 540})->Unit(benchmark::kMicrosecond);

}  // namespace
