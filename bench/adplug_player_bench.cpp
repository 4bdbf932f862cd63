// SPDX-License-Identifier: GPL-3.0-or-later
// Our music player against AdPlug's own player used directly: the same
// module (CAdPlug::factory picks AdPlug's HSC player) on the same emulator
// at the same rate, one second of music per iteration, ticks at the rate
// the player asks for and the samples between them in one block each.
//
// BM_AdPlugRender: x_realtime, seconds of music per second of CPU.
// BM_OursPerAdPlug: `ours_per_adplug`, the median ratio of the time of
// neighbouring batches of one second by our player (as bench/opl_render_bench
// renders it) and by AdPlug's, on the same emulator: above 1, ours is slower.
// Both are first heard for 3 s: a silent player would be timed on a chip
// with nothing to do.
// Modules: 0 the sample issue's, 1 the outside module of ../shared/testdata
// (skipped when it is not there).
#include <adplug/adplug.h>
#include <adplug/emuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "music/opl_emulator.h"
#include "music/portable_opl2.h"
#include "music/resident_player.h"
#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/timer.h"
#include "platform/virtual_host.h"

namespace {

namespace fs = std::filesystem;

platform::VirtualHost virtual_host;

const fs::path kRoot = fs::path(KORMALINTA_SOURCE_DIR);

fs::path ModulePath(int which) {
  if (which == 0) return kRoot / "examples" / "issue1" / "res2" / "musica.hsc";
  return kRoot / ".." / "shared" / "testdata" / "hsc" / "SMKEREM.HSC";
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The emulators as music/opl_chip.cpp makes them.
std::unique_ptr<Copl> MakeOpl(music::OplEmulator emulator) {
  switch (emulator) {
    case music::OplEmulator::kDosBox:
      return std::make_unique<CWemuopl>(music::kSampleRate, true, false);
    case music::OplEmulator::kMame:
      return std::make_unique<CEmuopl>(music::kSampleRate, true, false);
    case music::OplEmulator::kPortable:
      return std::make_unique<music::PortableOpl2>();
    case music::OplEmulator::kNuked:
      break;
  }
  return std::make_unique<CNemuopl>(music::kSampleRate);
}

// AdPlug's player as its own command-line player drives it.
class AdPlugRenderer {
 public:
  AdPlugRenderer(music::OplEmulator emulator, const fs::path& module)
      : opl_(MakeOpl(emulator)),
        player_(CAdPlug::factory(module.string(), opl_.get())),
        // Nuked writes left and right whatever it is asked.
        channels_(emulator == music::OplEmulator::kNuked ? 2 : 1),
        buffer_(channels_ * 4096) {}

  bool loaded() const { return player_ != nullptr; }

  void RenderOneSecond() {
    int left = music::kSampleRate;
    while (left > 0) {
      if (tick_samples_ < 1.0) {
        player_->update();
        tick_samples_ += music::kSampleRate / player_->getrefresh();
      }
      const int n = std::min({left, static_cast<int>(tick_samples_), 4096});
      opl_->update(buffer_.data(), n);
      if (listen)
        heard |= std::any_of(buffer_.begin(), buffer_.begin() + channels_ * n,
                             [](short v) { return v != 0; });
      tick_samples_ -= n;
      left -= n;
    }
    benchmark::DoNotOptimize(buffer_.data());
  }

 private:
  std::unique_ptr<Copl> opl_;
  std::unique_ptr<CPlayer> player_;
  int channels_;
  std::vector<short> buffer_;
  double tick_samples_ = 0;

 public:
  bool listen = false, heard = false;  // look at every sample (untimed), any sound
};

// Renders `seconds` of music looking at every sample: the timed renders
// must not be of silence.
template <typename R>
bool Sounds(R& renderer, int seconds) {
  renderer.listen = true;
  for (int n = 0; n < seconds; ++n) renderer.RenderOneSecond();
  renderer.listen = false;
  return renderer.heard;
}

// Our player, driven as bench/opl_render_bench drives it: the timer ticks
// of program time, the samples up to each tick rendered before it.
class OurRenderer {
 public:
  OurRenderer(music::OplEmulator emulator, const std::vector<std::uint8_t>& module) {
    platform::BootMachine(platform::MachineConfig{}, &virtual_host);
    music::SelectEmulator(emulator);
    music::PlayerStart(module.data(), static_cast<std::uint32_t>(module.size()));
  }
  ~OurRenderer() { music::PlayerStop(); }

  void RenderOneSecond() {
    t_us_ += 1000000;
    platform::RunTimerUntil(
        t_us_,
        [](std::uint64_t tick_us, void* r) { static_cast<OurRenderer*>(r)->RenderTo(tick_us); },
        this);
    RenderTo(t_us_);
  }

 private:
  void RenderTo(std::uint64_t t_us) {
    const std::uint64_t due = t_us * music::kSampleRate / 1000000;
    while (samples_ < due) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(due - samples_, buffer_.size()));
      music::PlayerRender(buffer_.data(), n);
      if (listen)
        heard |= std::any_of(buffer_.begin(), buffer_.begin() + n,
                             [](std::int16_t v) { return v != 0; });
      samples_ += n;
    }
    benchmark::DoNotOptimize(buffer_.data());
  }

  std::uint64_t t_us_ = 0, samples_ = 0;
  std::vector<std::int16_t> buffer_ = std::vector<std::int16_t>(4096);

 public:
  bool listen = false, heard = false;  // look at every sample (untimed), any sound
};

void Label(benchmark::State& state, music::OplEmulator emulator, int which) {
  state.SetLabel(std::string(music::OplEmulatorName(emulator)) +
                 (which == 0 ? " musica.hsc" : " SMKEREM.HSC"));
}

void BM_AdPlugRender(benchmark::State& state) {
  const auto emulator = static_cast<music::OplEmulator>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  if (!fs::exists(ModulePath(which))) {
    state.SkipWithError("module not there");
    return;
  }
  AdPlugRenderer adplug(emulator, ModulePath(which));
  if (!adplug.loaded()) {
    state.SkipWithError("AdPlug does not load the module");
    return;
  }
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark loop
  for (auto _ : state) adplug.RenderOneSecond();
  Label(state, emulator, which);
  state.counters["x_realtime"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OursPerAdPlug(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto emulator = static_cast<music::OplEmulator>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  const std::vector<std::uint8_t> module = ReadBytes(ModulePath(which));
  if (module.empty()) {
    state.SkipWithError("module not there");
    return;
  }
  AdPlugRenderer adplug(emulator, ModulePath(which));
  if (!adplug.loaded()) {
    state.SkipWithError("AdPlug does not load the module");
    return;
  }
  OurRenderer ours(emulator, module);
  if (!Sounds(adplug, 3) || !Sounds(ours, 3)) {
    state.SkipWithError("a player is silent");
    return;
  }
  std::vector<double> ratios;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    const auto t0 = Clock::now();
    adplug.RenderOneSecond();
    const auto t1 = Clock::now();
    ours.RenderOneSecond();
    const auto t2 = Clock::now();
    ratios.push_back(std::chrono::duration<double>(t2 - t1) /
                     std::chrono::duration<double>(t1 - t0));
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ours_per_adplug"] = ratios[ratios.size() / 2];
  Label(state, emulator, which);
}

void Args(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < 2; ++which)
    for (const auto& [emulator, name] : music::kOplEmulatorNames)
      b->Args({static_cast<int>(emulator), which});
}

BENCHMARK(BM_AdPlugRender)->Apply(Args)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OursPerAdPlug)->Apply(Args)->Unit(benchmark::kMillisecond)->MinTime(1.5);

}  // namespace
