// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/sample_clock.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "music/opl_emulator.h"
#include "music/resident_player.h"

namespace music {

namespace {

// Turns program time into sample numbers and renders the player's output in order, split at the
// timer ticks. Fill and RenderUntil both give RunTimerUntil a callback that renders up to the
// tick's sample, then render the remainder themselves. Both advance frames_done_, so a call goes
// on where the last one ended.
constexpr std::uint64_t kRate = static_cast<std::uint64_t>(kSampleRate);

}  // namespace

void SampleClock::Start(std::uint64_t start_us) {
  start_us_ = start_us;
  frames_done_ = 0;
}

std::uint64_t SampleClock::FramesBefore(std::uint64_t t_us) const {
  // The subtraction is unsigned: an earlier time would wrap to a huge count.
  if (t_us <= start_us_) return 0;
  return (t_us - start_us_) * kRate / 1000000;
}

void SampleClock::RenderUpTo(std::uint64_t frame) {
  // Capped at the buffer's end, so a late tick cannot write past it.
  frame = std::min(frame, last_);
  if (frame <= frames_done_) return;
  std::lock_guard guard(platform::InterruptLock());
  // out_ holds sample first_: with first_ 511 and frames_done_ 600, writing resumes at index 89.
  PlayerRender(out_ + (frames_done_ - first_), static_cast<std::size_t>(frame - frames_done_));
  frames_done_ = frame;
}

void SampleClock::Fill(std::int16_t* out, std::size_t frames) {
  out_ = out;
  first_ = frames_done_;
  last_ = frames_done_ + frames;
  // The buffer ends at this moment; every tick before it runs at its sample.
  const std::uint64_t end_us = start_us_ + last_ * 1000000 / kRate;
  platform::RunTimerUntil(
      end_us,
      [](std::uint64_t tick_us, void* self) {
        auto* clock = static_cast<SampleClock*>(self);
        clock->RenderUpTo(clock->FramesBefore(tick_us));
      },
      this);
  RenderUpTo(last_);
  out_ = nullptr;
}

void SampleClock::RenderInto(SampleSink& sink, std::uint64_t frame) {
  std::array<std::int16_t, 2048> buffer;
  while (frames_done_ < frame) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(frame - frames_done_, buffer.size()));
    {
      // Held for one piece only, and released before the sink runs.
      std::lock_guard guard(platform::InterruptLock());
      PlayerRender(buffer.data(), n);
    }
    frames_done_ += n;
    sink.Take(buffer.data(), n);
  }
}

void SampleClock::RenderUntil(std::uint64_t t_us, SampleSink& sink,
                              platform::BeforeTick before_tick, void* context) {
  // The callback captures nothing and reaches these through the clock pointer.
  sink_ = &sink;
  before_tick_ = before_tick;
  context_ = context;
  platform::RunTimerUntil(
      t_us,
      [](std::uint64_t tick_us, void* self) {
        auto* clock = static_cast<SampleClock*>(self);
        if (clock->before_tick_) clock->before_tick_(tick_us, clock->context_);
        clock->RenderInto(*clock->sink_, clock->FramesBefore(tick_us));
      },
      this);
  RenderInto(sink, FramesBefore(t_us));
}

void SampleClock::RenderSamplesUntil(std::uint64_t t_us, SampleSink& sink) {
  RenderInto(sink, FramesBefore(t_us));
}

}  // namespace music
