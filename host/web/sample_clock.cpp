// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/sample_clock.h"

#include <algorithm>
#include <mutex>

#include "music/opl_emulator.h"
#include "music/resident_player.h"
#include "platform/timer.h"

namespace host::web {

std::uint64_t SampleClock::FramesBefore(std::uint64_t t_us) {
  return t_us * static_cast<std::uint64_t>(music::kSampleRate) / 1000000;
}

std::uint64_t SampleClock::next_sample_micros() const {
  // The first moment whose FramesBefore is past the samples done.
  return (frames_done_ * 1000000 + music::kSampleRate - 1) / music::kSampleRate;
}

void SampleClock::RenderUpTo(std::uint64_t frame) {
  frame = std::min(frame, last_);
  if (frame <= frames_done_) return;
  std::lock_guard guard(platform::InterruptLock());
  music::PlayerRender(out_ + (frames_done_ - first_),
                      static_cast<std::size_t>(frame - frames_done_));
  frames_done_ = frame;
}

void SampleClock::Fill(std::int16_t* out, std::size_t frames) {
  out_ = out;
  first_ = frames_done_;
  last_ = frames_done_ + frames;
  // The buffer ends at this moment; every tick before it runs at its sample.
  const std::uint64_t end_us = last_ * 1000000 / static_cast<std::uint64_t>(music::kSampleRate);
  platform::RunTimerUntil(
      end_us,
      [](std::uint64_t tick_us, void* context) {
        auto* clock = static_cast<SampleClock*>(context);
        clock->RenderUpTo(FramesBefore(tick_us));
      },
      this);
  RenderUpTo(last_);
  out_ = nullptr;
}

}  // namespace host::web
