// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the music.
//
// BM_Render: one second of music (ticks and samples, as the hosts make them)
// per iteration on each emulator; x_realtime is seconds of music per second
// of CPU. Modules: 0 the sample issue's, 1 the outside module of
// ../shared/testdata (skipped when it is not there).
//
// BM_AudioThread: the sound device (SDL's disk driver into /dev/null, paced
// in real time like a sound card) playing the sample issue's module for
// 5 s while the main thread sleeps; cpu_percent is the process's CPU time
// over that wall time, that is the audio thread's share of one core.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/audio_output.h"
#include "music/resident_player.h"
#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/timer.h"
#include "platform/virtual_host.h"

namespace {

namespace fs = std::filesystem;

platform::VirtualHost virtual_host;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const fs::path kRoot = fs::path(KORMALINTA_SOURCE_DIR);

std::vector<std::uint8_t> Module(int which) {
  if (which == 0) return ReadBytes(kRoot / "examples" / "issue1" / "res2" / "musica.hsc");
  return ReadBytes(kRoot / ".." / "shared" / "testdata" / "hsc" / "SMKEREM.HSC");
}

struct Renderer {
  std::uint64_t samples = 0;
  std::vector<std::int16_t> buffer = std::vector<std::int16_t>(4096);
  void RenderTo(std::uint64_t t_us) {
    const std::uint64_t due = t_us * music::kSampleRate / 1000000;
    while (samples < due) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(due - samples, buffer.size()));
      music::PlayerRender(buffer.data(), n);
      samples += n;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
};

void BM_Render(benchmark::State& state) {
  const auto emulator = static_cast<music::OplEmulator>(state.range(0));
  const std::vector<std::uint8_t> module = Module(static_cast<int>(state.range(1)));
  if (module.empty()) {
    state.SkipWithError("module not there");
    return;
  }
  platform::BootMachine(platform::MachineConfig{}, &virtual_host);
  music::SelectEmulator(emulator);
  music::PlayerStart(module.data(), static_cast<std::uint32_t>(module.size()));
  Renderer renderer;
  std::uint64_t t_us = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    t_us += 1000000;
    platform::RunTimerUntil(
        t_us, [](std::uint64_t tick_us, void* r) { static_cast<Renderer*>(r)->RenderTo(tick_us); },
        &renderer);
    renderer.RenderTo(t_us);
  }
  music::PlayerStop();
  state.SetLabel(std::string(music::OplEmulatorName(emulator)) +
                 (state.range(1) == 0 ? " musica.hsc" : " SMKEREM.HSC"));
  state.counters["x_realtime"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void RenderArgs(benchmark::internal::Benchmark* b) {
  for (int module = 0; module < 2; ++module)
    for (const auto& [emulator, name] : music::kOplEmulatorNames)
      b->Args({static_cast<int>(emulator), module});
}
BENCHMARK(BM_Render)->Apply(RenderArgs)->Unit(benchmark::kMillisecond)->MinTime(3.0);

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_AudioThread(benchmark::State& state) {
  const auto emulator = static_cast<music::OplEmulator>(state.range(0));
  const std::vector<std::uint8_t> module = Module(0);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    platform::BootMachine(platform::MachineConfig{}, &virtual_host);
    music::SelectEmulator(emulator);
    host::audio::AudioOutput output;
    std::string message;
    if (!output.Open(0, &message)) {
      state.SkipWithError(message.c_str());
      break;
    }
    music::PlayerStart(module.data(), static_cast<std::uint32_t>(module.size()));
    const double cpu0 = ProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    music::PlayerStop();
    output.Close();
    state.SetIterationTime(wall);
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
  }
  state.SetLabel(std::string(music::OplEmulatorName(emulator)));
}
BENCHMARK(BM_AudioThread)
    ->Arg(static_cast<int>(music::OplEmulator::kNuked))
    ->Arg(static_cast<int>(music::OplEmulator::kMame))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
