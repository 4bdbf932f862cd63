// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/fault_fade.h"

#include <time.h>

namespace host {

namespace {

std::atomic<std::atomic<bool>*> g_closing{nullptr};
std::atomic<const std::atomic<std::uint64_t>*> g_callbacks{nullptr};
std::atomic<std::uint64_t> g_period_us{0};

std::uint64_t NowMicros() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

}  // namespace

void SetFaultFade(std::atomic<bool>* closing, const std::atomic<std::uint64_t>* callbacks,
                  std::uint64_t period_us) {
  g_closing.store(nullptr);
  g_callbacks.store(callbacks);
  g_period_us.store(period_us);
  g_closing.store(closing);
}

void FadeOnFault() {
  std::atomic<bool>* closing = g_closing.exchange(nullptr);
  const std::atomic<std::uint64_t>* callbacks = g_callbacks.load();
  if (closing == nullptr || callbacks == nullptr) return;
  closing->store(true);
  // The next callback fades within its buffer; the one after it means that
  // buffer has gone to the device. (A fault in the audio thread itself
  // waits out the time for nothing.)
  const std::uint64_t fade_out_by = callbacks->load() + 2;
  const std::uint64_t give_up = NowMicros() + 50000 + 4 * g_period_us.load();
  const struct timespec millisecond { 0, 1000000 };
  while (callbacks->load() < fade_out_by && NowMicros() < give_up)
    ::nanosleep(&millisecond, nullptr);
}

}  // namespace host
