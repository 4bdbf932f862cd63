// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/resident_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "music/hsc_format.h"
#include "music/hsc_reference_for_tests.h"
#include "music/hsc_replayer.h"
#include "music/hsc_song.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "tests/support/test_machine.h"

namespace music {
namespace {

using namespace hsc;
using testsupport::TestMachine;

// The sound as the headless host makes it: program time runs on, every tick
// at its moment, the samples before it rendered first.
class Listener {
 public:
  // Renders the samples up to program time `t_us`; gives those of this call.
  std::vector<std::int16_t> Until(std::uint64_t t_us) {
    std::vector<std::int16_t> out;
    auto render_to = [&](std::uint64_t t) {
      const std::uint64_t due = t * kSampleRate / 1000000;
      if (due <= samples_) return;
      std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(due - samples_));
      PlayerRender(out.data() + at, static_cast<std::size_t>(due - samples_));
      samples_ = due;
    };
    struct Context {
      decltype(render_to)* render;
    } context{&render_to};
    platform::RunTimerUntil(
        t_us, [](std::uint64_t tick_us, void* c) { (*static_cast<Context*>(c)->render)(tick_us); },
        &context);
    render_to(t_us);
    return out;
  }
  // Runs the ticks up to `t_us` without rendering (the sound of that time is skipped).
  void SkipTo(std::uint64_t t_us) {
    platform::RunTimerUntil(t_us);
    samples_ = t_us * kSampleRate / 1000000;
  }
  std::uint64_t samples() const { return samples_; }

 private:
  std::uint64_t samples_ = 0;
};

double Rms(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  if (from >= to) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

bool AllZero(const std::vector<std::int16_t>& s) {
  for (std::int16_t x : s)
    if (x != 0) return false;
  return true;
}

// A level that any music is above and an idle chip is far below.
constexpr double kMusicFloor = 300;

struct NamedModule {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

std::vector<NamedModule> RealModules() {
  std::vector<NamedModule> modules = {
      {"musica.hsc", testing::ReadBytes(testing::SampleIssueModule())}};
  for (const auto& path : testing::OutsideModules())
    modules.push_back({path.filename().string(), testing::ReadBytes(path)});
  return modules;
}

class ResidentPlayer : public ::testing::Test {
 protected:
  void TearDown() override {
    PlayerStop();
    SelectEmulator(kDefaultOplEmulator);
  }
  TestMachine machine_;
};

TEST_F(ResidentPlayer, EveryModulePlaysOnEveryEmulator) {
  for (const NamedModule& m : RealModules()) {
    std::vector<std::vector<std::int16_t>> sounds;
    for (const auto& [emulator, name] : kOplEmulatorNames) {
      SCOPED_TRACE(m.name + " on " + std::string(name));
      machine_.Reboot();
      SelectEmulator(emulator);
      PlayerStart(m.bytes.data(), static_cast<std::uint32_t>(m.bytes.size()));
      Listener listener;
      std::vector<std::int16_t> sound = listener.Until(6000000);
      EXPECT_GT(Rms(sound), kMusicFloor);
      // Every second has music in it.
      for (int s = 0; s < 6; ++s)
        EXPECT_GT(Rms(sound, s * kSampleRate, (s + 1) * kSampleRate), kMusicFloor / 3) << s;
      sounds.push_back(std::move(sound));
      PlayerStop();
    }
    // Each emulator sounds in its own way: the choice took effect.
    EXPECT_NE(sounds[0], sounds[1]);
    EXPECT_NE(sounds[1], sounds[2]);
  }
}

// The ticks of the first pass through a module's order list: until play
// comes back to an earlier position.
std::uint64_t FirstPassTicks(const std::vector<std::uint8_t>& module) {
  HscSong song;
  EXPECT_TRUE(song.Load(module.data(), module.size()));
  testing::RecordingOpl chip;
  HscReplayer replayer;
  replayer.Start(song, chip);
  std::uint64_t ticks = 0;
  int last = 0;
  while (ticks < 100000) {
    replayer.Tick();
    ++ticks;
    chip.writes.clear();
    if (replayer.row() == 1) {
      if (replayer.position() < last) return ticks;
      last = replayer.position();
    }
  }
  ADD_FAILURE() << "the order list never goes back";
  return ticks;
}

TEST_F(ResidentPlayer, TheMusicGoesOnAfterTheOrderListWrapped) {
  for (const NamedModule& m : RealModules()) {
    SCOPED_TRACE(m.name);
    machine_.Reboot();
    const std::uint64_t wrap_us = platform::TickMicros(FirstPassTicks(m.bytes));
    EXPECT_GT(wrap_us, 20000000u);  // a real pass, not a few rows
    PlayerStart(m.bytes.data(), static_cast<std::uint32_t>(m.bytes.size()));
    Listener listener;
    listener.SkipTo(wrap_us - 1000000);
    std::vector<std::int16_t> sound = listener.Until(wrap_us + 4000000);
    EXPECT_GT(Rms(sound, 1 * kSampleRate), kMusicFloor);  // from the wrap on
    EXPECT_GT(Rms(sound, 3 * kSampleRate), kMusicFloor);  // and seconds later
  }
}

TEST_F(ResidentPlayer, TheFadeLowersEveryTickByOne63rdToDigitalSilence) {
  const std::vector<std::uint8_t> module = testing::ReadBytes(testing::SampleIssueModule());
  const std::uint64_t fade_us = 8000000;  // the fade is asked for 8 s into the music
  const std::uint64_t end_us = fade_us + 6000000;

  // The same music twice from the same start: once as it is, once faded.
  std::vector<std::int16_t> plain, faded;
  for (bool fade : {false, true}) {
    machine_.Reboot();
    PlayerStart(module.data(), static_cast<std::uint32_t>(module.size()));
    Listener listener;
    std::vector<std::int16_t> sound = listener.Until(fade_us);
    if (fade) PlayerFade();
    EXPECT_EQ(PlayerVolume(), 63);
    std::vector<std::int16_t> rest = listener.Until(end_us);
    sound.insert(sound.end(), rest.begin(), rest.end());
    (fade ? faded : plain) = std::move(sound);
    if (fade) {
      EXPECT_EQ(PlayerVolume(), 0);
      EXPECT_NE(platform::CurrentUserTickHandler(), nullptr);  // it runs on silently
    }
    PlayerStop();
  }
  ASSERT_EQ(plain.size(), faded.size());

  // Sample i lies after tick k when TickMicros(k) <= its time: the volume of
  // tick k after the fade is 63 - k, down to 0 at the 63rd.
  const std::uint64_t first_tick = platform::TicksBy(fade_us) + 1;
  auto first_sample_of_tick = [](std::uint64_t tick) {
    return static_cast<std::size_t>(platform::TickMicros(tick) * kSampleRate / 1000000);
  };
  const std::size_t fade_from = first_sample_of_tick(first_tick);
  for (std::size_t i = 0; i < fade_from; ++i)
    ASSERT_EQ(faded[i], plain[i]) << "before the fade, sample " << i;
  for (int k = 0; k < 63; ++k) {
    const std::size_t from = first_sample_of_tick(first_tick + k),
                      to = first_sample_of_tick(first_tick + k + 1);
    const int volume = 62 - k;
    for (std::size_t i = from; i < to; ++i) {
      ASSERT_EQ(faded[i], plain[i] * volume / 63)
          << "tick " << k + 1 << " of the fade, sample " << i;
    }
  }
  const std::size_t silent_from = first_sample_of_tick(first_tick + 62);
  std::vector<std::int16_t> tail(faded.begin() + static_cast<std::ptrdiff_t>(silent_from),
                                 faded.end());
  EXPECT_TRUE(AllZero(tail));
  EXPECT_GT(Rms(plain, silent_from), kMusicFloor);  // the music itself goes on
}

// The player lives in the PC: a boot leaves nothing of the last run, not
// the module, the fade or the emulator chosen.
TEST_F(ResidentPlayer, ABootResetsThePlayer) {
  const std::vector<std::uint8_t> module = testing::ReadBytes(testing::SampleIssueModule());
  SelectEmulator(OplEmulator::kPortable);
  PlayerStart(module.data(), static_cast<std::uint32_t>(module.size()));
  Listener listener;
  listener.Until(3000000);
  PlayerFade();
  listener.Until(3500000);
  ASSERT_LT(PlayerVolume(), 63);

  machine_.Reboot();

  EXPECT_EQ(SelectedEmulator(), kDefaultOplEmulator);
  EXPECT_EQ(PlayerVolume(), 63);
  EXPECT_EQ(platform::CurrentUserTickHandler(), nullptr);
  std::vector<std::int16_t> after(4096, 1);
  PlayerRender(after.data(), after.size());
  EXPECT_TRUE(AllZero(after)) << "nothing sounds before a start";
}

TEST_F(ResidentPlayer, AStopIsSilenceAtOnce) {
  const std::vector<std::uint8_t> module = testing::ReadBytes(testing::SampleIssueModule());
  PlayerStart(module.data(), static_cast<std::uint32_t>(module.size()));
  Listener listener;
  EXPECT_GT(Rms(listener.Until(10000000), 5 * kSampleRate), kMusicFloor);
  PlayerStop();
  EXPECT_EQ(platform::CurrentUserTickHandler(), nullptr);
  EXPECT_TRUE(AllZero(listener.Until(12000000)));

  // Started again, it plays from the beginning of the module.
  PlayerStart(module.data(), static_cast<std::uint32_t>(module.size()));
  EXPECT_GT(Rms(listener.Until(17000000)), kMusicFloor);
}

TEST_F(ResidentPlayer, BadModulesStaySilentAndTheTickRunsOn) {
  std::vector<std::uint8_t> good = testing::ReadBytes(testing::SampleIssueModule());
  auto with_orders = [&](std::vector<std::uint8_t> orders) {
    std::vector<std::uint8_t> m = good;
    std::fill(m.begin() + kOrderOffset, m.begin() + kPatternOffset, kOrderEnd);
    std::copy(orders.begin(), orders.end(), m.begin() + kOrderOffset);
    return m;
  };
  std::vector<std::uint8_t> too_long = good;
  too_long.resize(kMaxFileBytes + 1, 0x5A);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"too short", std::vector<std::uint8_t>(good.begin(), good.begin() + kMinFileBytes - 1)},
      {"too long for the format", too_long},
      {"a text file", std::vector<std::uint8_t>(4000, 'x')},
      {"empty order list", with_orders({})},
      {"only patterns beyond the file", with_orders({40, 45})},
      {"jumps onto jumps in a circle",
       with_orders({kOrderJump | 1, kOrderJump | 2, kOrderJump | 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine_.Reboot();
    PlayerStart(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    EXPECT_NE(platform::CurrentUserTickHandler(), nullptr);
    Listener listener;
    EXPECT_TRUE(AllZero(listener.Until(2000000)));
    PlayerFade();
    EXPECT_TRUE(AllZero(listener.Until(6000000)));
    EXPECT_EQ(PlayerVolume(), 0);
    PlayerStop();
  }
}

TEST_F(ResidentPlayer, GarbageNeverReadsOutOfBounds) {
  // Random bytes over a real module: whatever plays, plays inside the block
  // (the sanitizer build checks every access), and what cannot be played
  // stays silent.
  std::vector<std::uint8_t> good = testing::ReadBytes(testing::SampleIssueModule());
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::vector<std::uint8_t> bytes = good;
    bytes.resize(kPatternOffset + random() % (kMaxFileBytes - kPatternOffset + 2));
    const std::size_t changes = random() % 400;
    for (std::size_t i = 0; i < changes; ++i)
      bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    // In a block of exactly that size.
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    HscSong song;
    const bool playable = song.Load(block.get(), bytes.size());
    machine_.Reboot();
    PlayerStart(block.get(), static_cast<std::uint32_t>(bytes.size()));
    Listener listener;
    listener.SkipTo(30000000);  // 546 ticks
    std::vector<std::int16_t> sound = listener.Until(30100000);
    if (!playable) {
      EXPECT_TRUE(AllZero(sound)) << "round " << round;
    }
    PlayerStop();
  }
}

}  // namespace
}  // namespace music
