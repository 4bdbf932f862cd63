// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/sample_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "music/hsc_reference_for_tests.h"
#include "music/opl_emulator.h"
#include "music/resident_player.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "tests/support/test_machine.h"

namespace music {
namespace {

struct Recording : SampleSink {
  void Take(const std::int16_t* samples, std::size_t count) override {
    sound.insert(sound.end(), samples, samples + count);
  }
  std::vector<std::int16_t> sound;
};

class SampleClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = testing::ReadBytes(testing::SampleIssueModule());
    Restart();
  }
  void TearDown() override { PlayerStop(); }
  void Restart() {
    machine_.Reboot();
    PlayerStart(module_.data(), static_cast<std::uint32_t>(module_.size()));
  }
  testsupport::TestMachine machine_;
  std::vector<std::uint8_t> module_;
};

constexpr std::uint64_t kThreeSeconds = 3000000;

// A device that pulls buffers of any size, a virtual clock that pushes up to
// any moment and one push of the whole: the same samples, and the ticks of
// the whole time run.
TEST_F(SampleClockTest, PullAndPushGiveOneStream) {
  SampleClock clock;
  clock.Start(0);
  Recording whole;
  clock.RenderUntil(kThreeSeconds, whole);
  EXPECT_EQ(platform::TicksRun(), platform::TicksBy(kThreeSeconds));
  ASSERT_EQ(whole.sound.size(), std::size_t{3 * kSampleRate});

  Restart();
  clock.Start(0);
  std::vector<std::int16_t> pulled;
  const std::size_t sizes[] = {1, 511, 2048, 37, 4096, 512};
  for (std::size_t i = 0; pulled.size() < whole.sound.size(); ++i) {
    const std::size_t n = std::min(sizes[i % 6], whole.sound.size() - pulled.size());
    const std::size_t at = pulled.size();
    pulled.resize(at + n);
    clock.Fill(pulled.data() + at, n);
    // The ticks run to the end of the buffer, not beyond.
    EXPECT_EQ(platform::TicksRun(), platform::TicksBy(pulled.size() * 1000000 / kSampleRate));
  }
  EXPECT_EQ(pulled, whole.sound);

  Restart();
  clock.Start(0);
  Recording pushed;
  for (std::uint64_t t = 0; t <= kThreeSeconds; t += 12345) clock.RenderUntil(t, pushed);
  clock.RenderUntil(kThreeSeconds, pushed);
  EXPECT_EQ(pushed.sound, whole.sound);
}

// Sample 0 stands for the moment the clock starts: a device opened at 1 s
// plays from there what a stream from 0 plays at that moment, the ticks
// before it already run.
TEST_F(SampleClockTest, AStartLaterGoesOnFromThere) {
  SampleClock clock;
  clock.Start(0);
  Recording from_zero;
  clock.RenderUntil(kThreeSeconds, from_zero);

  Restart();
  Recording skipped;
  clock.Start(0);
  clock.RenderUntil(1000000, skipped);
  const std::uint64_t ticks_before = platform::TicksRun();
  SampleClock later;
  later.Start(1000000);
  std::vector<std::int16_t> pulled(2 * kSampleRate);
  later.Fill(pulled.data(), pulled.size());
  EXPECT_GT(platform::TicksRun(), ticks_before);
  EXPECT_EQ(later.frames_done(), pulled.size());
  EXPECT_EQ(later.FramesBefore(1000000), 0u);
  EXPECT_EQ(later.FramesBefore(2000000), std::uint64_t{kSampleRate});
  // The chip's state went on rendering at 1 s, so the later stream is the
  // rest of the first one.
  EXPECT_TRUE(std::equal(pulled.begin(), pulled.end(), from_zero.sound.begin() + kSampleRate));
}

// A hook ahead of each tick may end the run there: the samples before that
// tick are the last ones rendered.
TEST_F(SampleClockTest, AHookAheadOfATickMayStopThere) {
  SampleClock clock;
  clock.Start(0);
  Recording sound;
  struct Stop {};
  const platform::BeforeTick stop_at_third = [](std::uint64_t, void*) {
    if (platform::TicksRun() == 2) throw Stop{};
  };
  EXPECT_THROW(clock.RenderUntil(kThreeSeconds, sound, stop_at_third, nullptr), Stop);
  EXPECT_EQ(platform::TicksRun(), 2u);
  EXPECT_EQ(sound.sound.size(), clock.FramesBefore(platform::TickMicros(2)));
}

}  // namespace
}  // namespace music
