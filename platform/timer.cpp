// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/timer.h"

#include "platform/clock.h"
#include "platform/pc.h"

namespace platform {

std::recursive_mutex& InterruptLock() {
  return ThePc().timer.interrupt_lock;
}

void SetUserTickHandler(UserTickHandler handler) {
  std::lock_guard guard(InterruptLock());
  ThePc().timer.handler = handler;
}

UserTickHandler CurrentUserTickHandler() {
  return ThePc().timer.handler;
}

std::uint64_t RunTimerUntil(std::uint64_t t_us, BeforeTick before_tick, void* context) {
  return ThePc().timer.RunUntil(t_us, before_tick, context);
}

std::uint64_t TimerState::RunUntil(std::uint64_t t_us, BeforeTick before_tick, void* context) {
  const std::uint64_t due = TicksBy(t_us);
  std::uint64_t ran = 0;
  while (ticks_run < due) {
    const std::uint64_t n = ticks_run + 1;
    if (before_tick) before_tick(TickMicros(n), context);
    {
      std::lock_guard guard(interrupt_lock);
      if (UserTickHandler current = handler) current();
    }
    ticks_run = n;
    ++ran;
  }
  return ran;
}

std::uint64_t TicksRun() {
  return ThePc().timer.ticks_run;
}

void TimerState::Reset() {
  std::lock_guard guard(interrupt_lock);
  handler = nullptr;
  ticks_run = 0;
}

}  // namespace platform
