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
  TimerState& timer = ThePc().timer;
  std::uint64_t due = TicksBy(t_us);
  std::uint64_t ran = 0;
  while (timer.ticks_run < due) {
    std::uint64_t n = timer.ticks_run + 1;
    if (before_tick) before_tick(TickMicros(n), context);
    {
      std::lock_guard guard(timer.interrupt_lock);
      if (UserTickHandler handler = timer.handler) handler();
    }
    timer.ticks_run = n;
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
