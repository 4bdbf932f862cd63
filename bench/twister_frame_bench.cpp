// The cost of one twister frame (clear, draw, copy to the screen memory)
// against the floor: a plain memset of 64000 bytes and a memcpy of 64000
// bytes, on the same heap block and screen memory.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/heap.h"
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

void BM_Floor(benchmark::State& state) {
  StartTwister();
  std::uint8_t* buffer = twister::twisterState.FrameBuffer;
  std::uint8_t* screen = platform::SegmentMemory(platform::kGraphicsSegment);
  for (auto _ : state) {
    std::memset(buffer, 0, twister::FrameBytes);
    benchmark::ClobberMemory();
    std::memcpy(screen, buffer, twister::FrameBytes);
    benchmark::ClobberMemory();
  }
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

}  // namespace
namespace {
void BM_DrawOnly(benchmark::State& state) {
  StartTwister();
  std::uint16_t f = 0;
  for (auto _ : state) {
    twister::DrawStage3(f, f); f+=4;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawOnly);
void BM_Draw1Only(benchmark::State& state) {
  StartTwister();
  std::uint16_t f = 0;
  for (auto _ : state) {
    twister::DrawStage1(f++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Draw1Only);
}
