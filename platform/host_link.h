// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the platform needs from the host it runs on: the clock, the keys and
// the picture. Every wait of the programs ends up here.
#include <cstdint>
#include <limits>

#include "platform/keyboard.h"

namespace platform {

inline constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();

class HostLink {
 public:
  virtual ~HostLink() = default;

  // Program time in microseconds since the program started.
  virtual std::uint64_t NowMicros() = 0;

  // Blocks until program time reaches `until_us`. Keys that arrive meanwhile
  // enter the keyboard buffer; the timer tick runs.
  virtual void WaitUntil(std::uint64_t until_us) = 0;

  // Blocks until the keyboard buffer holds a key or program time reaches
  // `deadline_us` (kForever: no deadline). A host that knows no key can ever
  // arrive again ends the program here (headless: exit code 124).
  virtual void WaitForKey(std::uint64_t deadline_us) = 0;

  // The screen may have changed: show it (the host compares as it needs).
  virtual void Present() = 0;

  // The program took `key` from the buffer (for an extended key, its first read).
  virtual void KeyTaken(const KeyEntry& /*key*/) {}

  // The program is in a long piece of work that waits for nothing (a read of
  // a large file): a host that ends the program on a signal ends it here.
  virtual void Busy() {}

  // Byte 7 was written to the console.
  virtual void Bell() {}
};

// The host the PC runs on; attached by BootMachine.
HostLink& Host();

}  // namespace platform
