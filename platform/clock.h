// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Program time, the display refresh and the timer tick (18.2 Hz), all in
// microseconds of program time.
#include <cstdint>

namespace platform {

inline constexpr std::uint64_t kRefreshHz = 70;          // VGA text and mode 13h
inline constexpr std::uint64_t kTimerInputHz = 1193182;  // PIT input clock
inline constexpr std::uint64_t kTimerDivisor = 65536;    // BIOS default: 18.2 Hz

std::uint64_t NowMicros();

// The first refresh boundary strictly after `t_us`.
std::uint64_t NextRefreshMicros(std::uint64_t t_us);

// Time of timer tick n (tick 1 is the first after program start).
std::uint64_t TickMicros(std::uint64_t n);

// Number of ticks that have happened by time `t_us` (ticks at or before it).
std::uint64_t TicksBy(std::uint64_t t_us);

}  // namespace platform
