// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/fault_fade.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace host {
namespace {

// Checks both ways the wait in FadeOnFault can end: a thread that keeps raising the callback count
// lets it return after two more, while a count that stays at 0 leaves it to the time limit.
TEST(FaultFade, TheOpenDeviceIsAskedToFadeAndGivenTheTimeTo) {
  std::atomic<bool> closing{false}, stop{false};
  std::atomic<std::uint64_t> callbacks{0};
  // A device calling back every 5 ms.
  std::thread device([&] {
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++callbacks;
    }
  });
  SetFaultFade(&closing, &callbacks, 5000);
  const std::uint64_t before = callbacks.load();
  FadeOnFault();
  EXPECT_TRUE(closing.load());
  EXPECT_GE(callbacks.load(), before + 2);
  // Once only; with no device nothing is waited for.
  closing = false;
  // The first call swapped the registered flag for null, so this one returns before it touches
  // closing.
  FadeOnFault();
  EXPECT_FALSE(closing.load());
  stop = true;
  device.join();
}

TEST(FaultFade, ADeviceThatStoppedIsNotWaitedForLong) {
  std::atomic<bool> closing{false};
  std::atomic<std::uint64_t> callbacks{0};
  // The limit here is 50000 + 4 * 1000 us, 54 ms.
  SetFaultFade(&closing, &callbacks, 1000);
  const auto start = std::chrono::steady_clock::now();
  FadeOnFault();
  EXPECT_TRUE(closing.load());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace host
