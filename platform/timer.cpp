#include "platform/timer.h"

#include <atomic>

#include "platform/clock.h"

namespace platform {

namespace {
std::atomic<UserTickHandler> g_handler{nullptr};
std::uint64_t g_ticks_run = 0;
}  // namespace

std::recursive_mutex& InterruptLock() {
  static std::recursive_mutex lock;
  return lock;
}

void SetUserTickHandler(UserTickHandler handler) {
  std::lock_guard guard(InterruptLock());
  g_handler = handler;
}

UserTickHandler CurrentUserTickHandler() {
  return g_handler;
}

std::uint64_t RunTimerUntil(std::uint64_t t_us, BeforeTick before_tick, void* context) {
  std::uint64_t due = TicksBy(t_us);
  std::uint64_t ran = 0;
  while (g_ticks_run < due) {
    std::uint64_t n = g_ticks_run + 1;
    if (before_tick) before_tick(TickMicros(n), context);
    {
      std::lock_guard guard(InterruptLock());
      if (UserTickHandler handler = g_handler) handler();
    }
    g_ticks_run = n;
    ++ran;
  }
  return ran;
}

std::uint64_t TicksRun() {
  return g_ticks_run;
}

void ResetTimer() {
  std::lock_guard guard(InterruptLock());
  g_handler = nullptr;
  g_ticks_run = 0;
}

}  // namespace platform
