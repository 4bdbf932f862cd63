// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of turning one 320x200 mode-13h frame into 0x00RRGGBB pixels
// through the DAC, as the window host and the snapshots do (host/render):
//   - BM_GraphicsFrame: the DAC as it was, so the 256-colour table is kept
//     and each pixel is one table look-up;
//   - BM_GraphicsFrameNewDac: one DAC register changes before every frame,
//     as in a palette fade, so the table is rebuilt first;
//   - BM_OutputFloor: only writing the 256000 bytes of the RGB frame, what
//     any conversion must do at least.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "host/render/picture.h"
#include "platform/vga_state.h"

namespace {

// A frame of every colour in a scattered order, and a DAC of many colours.
std::unique_ptr<platform::VgaState> MakeFrame() {
  auto vga = std::make_unique<platform::VgaState>();
  vga->mode = platform::kModeGraphics;
  std::uint32_t seed = 1;
  for (int i = 0; i < platform::kGraphicsPixels; ++i) {
    seed = seed * 1103515245u + 12345u;
    vga->graphics[i] = static_cast<std::uint8_t>(seed >> 16);
  }
  for (int i = 0; i < 256; ++i) {
    vga->dac[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i * 5) & 63),
                   static_cast<std::uint8_t>((255 - i) & 63)};
  }
  return vga;
}

// The pixels must be the DAC's colours, or the time measures nothing.
bool FrameIsRight(const platform::VgaState& vga, const host::render::Image& image) {
  if (image.width != platform::kGraphicsWidth || image.height != platform::kGraphicsHeight)
    return false;
  for (int i = 0; i < platform::kGraphicsPixels; ++i) {
    if (image.pixels[i] != host::render::DacColourToRgb(vga.dac[vga.graphics[i]])) return false;
  }
  return true;
}

void BM_GraphicsFrame(benchmark::State& state) {
  const auto vga = MakeFrame();
  host::render::DacTable dac;
  host::render::Image image;
  host::render::RenderFrame(*vga, dac, {}, image);
  if (!FrameIsRight(*vga, image)) {
    state.SkipWithError("wrong pixels");
    return;
  }
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    host::render::RenderFrame(*vga, dac, {}, image);
    benchmark::DoNotOptimize(image.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GraphicsFrame)->Unit(benchmark::kMicrosecond);

void BM_GraphicsFrameNewDac(benchmark::State& state) {
  const auto vga = MakeFrame();
  host::render::DacTable dac;
  host::render::Image image;
  std::uint8_t step = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    vga->dac[7].red = ++step & 63;
    host::render::RenderFrame(*vga, dac, {}, image);
    benchmark::DoNotOptimize(image.pixels.data());
    benchmark::ClobberMemory();
  }
  if (!FrameIsRight(*vga, image)) state.SkipWithError("wrong pixels");
}
BENCHMARK(BM_GraphicsFrameNewDac)->Unit(benchmark::kMicrosecond);

void BM_OutputFloor(benchmark::State& state) {
  host::render::Image image;
  image.pixels.resize(platform::kGraphicsPixels);
  std::uint32_t value = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    std::fill(image.pixels.begin(), image.pixels.end(), ++value);
    benchmark::DoNotOptimize(image.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OutputFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
