// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/page_sound.h"

#include <algorithm>

#include "host/web/page_bridge.h"
#include "music/opl_emulator.h"

namespace host::web {

namespace {

// The audio falls this far behind program time only when the page stopped
// pulling samples (a hidden tab): it then picks up at the present.
constexpr std::uint64_t kAudioCatchUpUs = 1000000;

}  // namespace

PageSound::PageSound(bool virtual_clock, std::uint64_t record_us,
                     std::function<std::uint64_t()> now)
    : virtual_clock_(virtual_clock), now_(std::move(now)) {
  samples_.Start(0);
  recorder_.clock = &samples_;
  recorder_.wanted = record_us * static_cast<std::uint64_t>(music::kSampleRate) / 1000000;
}

bool PageSound::Open(std::uint64_t now_us, std::string* /*message*/) {
  // Sample numbers stay program time; the first one played is the present.
  samples_.SkipTo(samples_.FramesBefore(now_us));
  open_ = true;
  return true;
}

void PageSound::Recorder::Record(const std::int16_t* samples, std::size_t count,
                                 std::uint64_t first) {
  if (first >= wanted) return;
  page::RecordSamples(samples,
                      static_cast<std::size_t>(std::min<std::uint64_t>(count, wanted - first)));
}

void PageSound::Recorder::Take(const std::int16_t* samples, std::size_t count) {
  Record(samples, count, clock->frames_done() - count);
}

bool PageSound::RunsTheTicks(std::uint64_t now_us) {
  if (!open_) return false;
  if (virtual_clock_) {
    // The waits render the music, as the headless host does.
    samples_.RenderUntil(now_us, recorder_);
    return true;
  }
  // No audio pulls samples (muted by the browser, not started, a hidden
  // tab): the live host runs the ticks.
  return page::AudioRunning() && samples_.frames_done() + samples_.FramesBefore(kAudioCatchUpUs) >=
                                     samples_.FramesBefore(now_us);
}

void PageSound::Fill(std::int16_t* out, std::size_t frames) {
  if (!open_ || virtual_clock_) {
    std::fill_n(out, frames, std::int16_t{0});
    return;
  }
  const std::uint64_t now_frame = samples_.FramesBefore(now_());
  // Nothing pulled samples for a while (muted, a hidden tab): the ticks ran
  // in the waits, and the sound picks up at the present.
  if (samples_.frames_done() + samples_.FramesBefore(kAudioCatchUpUs) < now_frame) {
    samples_.SkipTo(now_frame);
  }
  const std::uint64_t first = samples_.frames_done();
  samples_.Fill(out, frames);
  recorder_.Record(out, frames, first);
}

std::uint64_t PageSound::FillFrom(std::int16_t* out, std::size_t frames, std::uint64_t first) {
  if (!open_ || virtual_clock_) {
    std::fill_n(out, frames, std::int16_t{0});
    return first;
  }
  samples_.SkipTo(first);
  const std::uint64_t at = samples_.frames_done();
  samples_.Fill(out, frames);
  recorder_.Record(out, frames, at);
  return at;
}

}  // namespace host::web
