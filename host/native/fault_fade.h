// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound device's fade when the program dies of a fault (SIGSEGV,
// SIGABRT ...): the fault's handler asks the open device to fade to zero
// and waits, briefly, for the faded buffer to go out, so that the end does
// not cut a note at full level. Async-signal-safe (lock-free atomics,
// clock_gettime, nanosleep).
#include <atomic>
#include <cstdint>

namespace host {

// The open device: its closing flag (its callback fades to zero while set),
// its count of callbacks and the period of one; null to forget it.
void SetFaultFade(std::atomic<bool>* closing, const std::atomic<std::uint64_t>* callbacks,
                  std::uint64_t period_us);

// From a fault's handler: the fade asked for and waited for (two callbacks,
// at most 50 ms and four periods), when a device is open.
void FadeOnFault();

}  // namespace host
