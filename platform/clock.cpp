// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

#include "platform/host_link.h"

namespace platform {

std::uint64_t NowMicros() {
  return Host().NowMicros();
}

std::uint64_t NextRefreshMicros(std::uint64_t t_us) {
  // Refresh n happens at ceil(n * 1e6 / 70) microseconds.
  std::uint64_t n = t_us * kRefreshHz / 1000000 + 1;
  std::uint64_t at = (n * 1000000 + kRefreshHz - 1) / kRefreshHz;
  if (at <= t_us) at = ((n + 1) * 1000000 + kRefreshHz - 1) / kRefreshHz;
  return at;
}

std::uint64_t TickMicros(std::uint64_t n) {
  // Tick n at n * 65536 / 1193182 seconds, rounded up to the microsecond.
  return (n * kTimerDivisor * 1000000 + kTimerInputHz - 1) / kTimerInputHz;
}

std::uint64_t TicksBy(std::uint64_t t_us) {
  std::uint64_t n = t_us * kTimerInputHz / (kTimerDivisor * 1000000);
  while (TickMicros(n + 1) <= t_us) ++n;
  while (n > 0 && TickMicros(n) > t_us) --n;
  return n;
}

}  // namespace platform
