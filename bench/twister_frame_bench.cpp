// The cost of one twister frame (clear, draw, copy to the screen memory)
// against the floor: a plain memset of 64000 bytes and a memcpy of 64000
// bytes, on the same heap block and screen memory.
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
#include "twister/twister_renderer.h"

namespace {

// A frame waits for nothing, so the host is never asked for anything.
class IdleHost : public platform::HostLink {
 public:
  std::uint64_t NowMicros() override { return 0; }
  void WaitUntil(std::uint64_t) override {}
  void WaitForKey(std::uint64_t) override {}
  void Present() override {}
};

IdleHost idle_host;

void StartTwister() {
  platform::BootMachine(platform::MachineConfig{}, &idle_host);
  twister::InitialiseTwister();
  twister::TwisterStartUp();
}

void Floor() {
  std::memset(twister::twisterState.FrameBuffer, 0, twister::FrameBytes);
  benchmark::ClobberMemory();
  std::memcpy(platform::SegmentMemory(platform::kGraphicsSegment), twister::twisterState.FrameBuffer,
              twister::FrameBytes);
  benchmark::ClobberMemory();
}

void BM_Floor(benchmark::State& state) {
  StartTwister();
  for (auto _ : state) Floor();
}
BENCHMARK(BM_Floor);

void BM_Frame(benchmark::State& state) {
  StartTwister();
  const int stage = static_cast<int>(state.range(0));
  for (auto _ : state) {
    twister::ShowStageFrame(stage);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Frame)->DenseRange(1, 3);

void BM_FramePerFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBatch = 16;
  StartTwister();
  const int stage = static_cast<int>(state.range(0));
  std::vector<double> ratios;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int n = 0; n < kBatch; ++n) Floor();
    const auto t1 = Clock::now();
    for (int n = 0; n < kBatch; ++n) {
      twister::ShowStageFrame(stage);
      benchmark::ClobberMemory();
    }
    const auto t2 = Clock::now();
    ratios.push_back(std::chrono::duration<double>(t2 - t1) / std::chrono::duration<double>(t1 - t0));
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["frame_per_floor"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_FramePerFloor)->DenseRange(1, 3);

}  // namespace
