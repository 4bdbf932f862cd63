// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The BIOS user timer tick (interrupt 1Ch): one handler, called 18.2 times a
// second of program time. The handler runs under the interrupt lock; the
// program takes the same lock to change what the handler uses.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {

using UserTickHandler = void (*)();

// Hooks / unhooks the handler (nullptr: none), as setting the vector does.
void SetUserTickHandler(UserTickHandler handler);
UserTickHandler CurrentUserTickHandler();

// The lock that masks the timer interrupt.
std::recursive_mutex& InterruptLock();

// Host side: runs the tick for every tick boundary up to `t_us` that has not
// run yet. `before_tick(time_us)` is called ahead of each one, so that a host
// can render the sound up to that moment. Returns the number of ticks run.
using BeforeTick = void (*)(std::uint64_t tick_time_us, void* context);
std::uint64_t RunTimerUntil(std::uint64_t t_us, BeforeTick before_tick = nullptr,
                            void* context = nullptr);
std::uint64_t TicksRun();

// The PC's timer (platform/pc.h).
struct TimerState {
  std::recursive_mutex interrupt_lock;
  std::atomic<UserTickHandler> handler{nullptr};
  std::uint64_t ticks_run = 0;

  // Boot: no handler, no tick run yet.
  void Reset();
  // RunTimerUntil on this timer.
  std::uint64_t RunUntil(std::uint64_t t_us, BeforeTick before_tick = nullptr,
                         void* context = nullptr);
};

}  // namespace platform
