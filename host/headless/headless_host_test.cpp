// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/headless/headless_host.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "host/core/end_signals.h"
#include "music/opl_emulator.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/run_error.h"
#include "platform/timer.h"

namespace host {
namespace {

constexpr std::uint64_t kHour = 3600ull * 1000000;

int g_ticks = 0;
int g_raise_at_tick = 0;
int g_signal = 0;

void RaiseAtTick() {
  if (++g_ticks == g_raise_at_tick) ::raise(g_signal);
}

TEST(HeadlessHostTest, ASignalEndsAnHourLongWaitBetweenTwoTicksWithTheSoundUpToThere) {
  EndSignalCatcher catcher;
  enum class Wait { kDelay, kKeyFromTheScript };
  struct Case {
    Wait wait;
    int sig;
  } cases[] = {{Wait::kDelay, SIGTERM}, {Wait::kKeyFromTheScript, SIGHUP}};
  const std::filesystem::path wav = std::filesystem::temp_directory_path() /
                                    ("headless_signal_" + std::to_string(::getpid()) + ".wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(SignalName(c.sig));
    SnapshotWriter snapshots(platform::ThePc());
    WavWriter audio;
    std::string error;
    ASSERT_TRUE(audio.Open(wav, music::kSampleRate, 1, &error)) << error;
    std::vector<ScriptedKey> keys;
    keys.push_back({kHour, {}});
    HeadlessHost host(platform::ThePc(),
                      c.wait == Wait::kKeyFromTheScript ? keys : std::vector<ScriptedKey>{}, {},
                      snapshots, audio);
    platform::BootMachine({}, &host);
    host.AfterBoot();
    g_ticks = 0;
    g_raise_at_tick = 100;
    g_signal = c.sig;
    platform::SetUserTickHandler(&RaiseAtTick);
    try {
      if (c.wait == Wait::kDelay) {
        host.WaitUntil(kHour);
      } else {
        host.WaitForKey(platform::kForever);
      }
      ADD_FAILURE() << "the wait went on";
    } catch (const platform::ProgramHalt& halt) {
      EXPECT_EQ(halt.exit_code, 128 + c.sig);
      EXPECT_EQ(halt.detail, std::string("ended by ") + SignalName(c.sig));
    }
    platform::SetUserTickHandler(nullptr);
    // The clock stopped at the tick after the one that raised it.
    EXPECT_EQ(g_ticks, 100);
    const std::uint64_t now = host.NowMicros();
    EXPECT_EQ(now, platform::TickMicros(101));
    host.Finish();
    EXPECT_EQ(audio.samples_written(), now * music::kSampleRate / 1000000);
    audio.Close();
  }
  std::filesystem::remove(wav);
}

TEST(HeadlessHostTest, ASignalBeforeAnyCallHaltsAtTheNextOne) {
  EndSignalCatcher catcher;
  SnapshotWriter snapshots(platform::ThePc());
  WavWriter audio;
  HeadlessHost host(platform::ThePc(), {}, {}, snapshots, audio);
  platform::BootMachine({}, &host);
  host.AfterBoot();
  ::raise(SIGINT);
  try {
    host.Present();
    ADD_FAILURE() << "the refresh went on";
  } catch (const platform::ProgramHalt& halt) {
    EXPECT_EQ(halt.exit_code, 130);
  }
  EXPECT_EQ(host.NowMicros(), 0u);
  EXPECT_NO_THROW(host.Present()) << "the signal was halted by once";
}

}  // namespace
}  // namespace host
