// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/timer.h"
#include "tests/support/test_machine.h"

namespace platform {
namespace {

TEST(Clock, RefreshesAreSeventyASecond) {
  EXPECT_EQ(NextRefreshMicros(0), 14286u);
  EXPECT_EQ(NextRefreshMicros(14285), 14286u);
  EXPECT_EQ(NextRefreshMicros(14286), 28572u);
  EXPECT_EQ(NextRefreshMicros(999999), 1000000u);
  int count = 0;
  for (std::uint64_t t = 0; t < 1000000; t = NextRefreshMicros(t)) ++count;
  EXPECT_EQ(count, 70);
}

TEST(Clock, TheTimerTicks182TimesASecond) {
  EXPECT_EQ(TickMicros(1), 54926u);  // 65536 / 1193182 s, rounded up
  EXPECT_EQ(TicksBy(54925), 0u);
  EXPECT_EQ(TicksBy(54926), 1u);
  EXPECT_EQ(TicksBy(1000000), 18u);
  EXPECT_EQ(TicksBy(3600000000ull), 65543u);  // an hour: 18.2065 a second
}

int g_ticks_seen = 0;

TEST(Timer, TheUserTickRunsOnceForEveryTickUntilUnhooked) {
  testsupport::TestMachine machine;
  g_ticks_seen = 0;
  SetUserTickHandler([] { ++g_ticks_seen; });
  machine.host().WaitUntil(1000000);
  EXPECT_EQ(g_ticks_seen, 18);
  SetUserTickHandler(nullptr);
  machine.host().WaitUntil(2000000);
  EXPECT_EQ(g_ticks_seen, 18);
  EXPECT_EQ(TicksRun(), 36u);
}

}  // namespace
}  // namespace platform
