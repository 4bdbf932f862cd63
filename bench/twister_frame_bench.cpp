// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one twister frame (clear, draw, copy to the screen memory)
// against the floor: a plain memset of the 64000-byte heap block, one memset
// of as many bytes as the stage's spans cover in a frame, and a memcpy of the
// 64000 bytes to the screen memory. The floor's span fill is one contiguous
// run, the least any frame can spend on its spans.
//
// BM_FramePerFloor times batches of floors and of frames in turn and reports
// the median of their ratio as `frame_per_floor`: on a shared machine the
// speed of memory drifts from second to second, and a ratio of neighbouring
// batches does not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/video_bios.h"
#include "platform/virtual_host.h"
#include "twister/twister_renderer.h"

namespace {

// A frame waits for nothing, so the host is never asked for anything.
platform::VirtualHost virtual_host;

void StartTwister() {
  platform::BootMachine(platform::MachineConfig{}, &virtual_host);
  twister::InitialiseTwister();
  twister::TwisterStartUp();
}

// The bytes the stage's spans cover in a frame, the mean over 512 frames (a
// whole cycle of every stage): the pixels a frame leaves non-zero, as every
// span colour is 2..63.
std::size_t SpanBytes(int stage) {
  StartTwister();
  std::size_t total = 0;
  for (int n = 0; n < 512; ++n) {
    twister::ShowStageFrame(stage);
    const std::uint8_t* frame = twister::twisterState.FrameBuffer;
    total += twister::FrameBytes - std::count(frame, frame + twister::FrameBytes, 0);
  }
  StartTwister();
  return total / 512;
}

void Floor(std::size_t span_bytes) {
  std::memset(twister::twisterState.FrameBuffer, 0, twister::FrameBytes);
  benchmark::ClobberMemory();
  std::memset(twister::twisterState.FrameBuffer, 0x2A, span_bytes);
  benchmark::ClobberMemory();
  std::memcpy(platform::SegmentMemory(platform::kGraphicsSegment),
              twister::twisterState.FrameBuffer, twister::FrameBytes);
  benchmark::ClobberMemory();
}

void BM_Floor(benchmark::State& state) {
  const std::size_t span_bytes = SpanBytes(static_cast<int>(state.range(0)));
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark loop
  for (auto _ : state) Floor(span_bytes);
  state.counters["span_bytes"] = static_cast<double>(span_bytes);
}
BENCHMARK(BM_Floor)->DenseRange(1, 3);

void BM_Frame(benchmark::State& state) {
  StartTwister();
  const int stage = static_cast<int>(state.range(0));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    twister::ShowStageFrame(stage);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Frame)->DenseRange(1, 3);

void BM_FramePerFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBatch = 16;
  const int stage = static_cast<int>(state.range(0));
  const std::size_t span_bytes = SpanBytes(stage);
  std::vector<double> ratios;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    const auto t0 = Clock::now();
    for (int n = 0; n < kBatch; ++n) Floor(span_bytes);
    const auto t1 = Clock::now();
    for (int n = 0; n < kBatch; ++n) {
      twister::ShowStageFrame(stage);
      benchmark::ClobberMemory();
    }
    const auto t2 = Clock::now();
    ratios.push_back(std::chrono::duration<double>(t2 - t1) /
                     std::chrono::duration<double>(t1 - t0));
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["frame_per_floor"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_FramePerFloor)->DenseRange(1, 3);

}  // namespace
