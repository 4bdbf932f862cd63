// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The music as a stream of samples, the timer tick at its sample: sample n
// stands for program time start + n / kSampleRate, and every tick runs where
// it falls, with the samples before it rendered first. The window's and the
// terminal's sound device, the page's audio and the headless WAV all render
// through it, so that they give the same stream, sample for sample.
#include <cstddef>
#include <cstdint>

#include "platform/timer.h"

namespace music {

// Where rendered samples go (a WAV file, a test's recording).
class SampleSink {
 public:
  virtual void Take(const std::int16_t* samples, std::size_t count) = 0;

 protected:
  ~SampleSink() = default;
};

class SampleClock {
 public:
  // Sample 0 stands for program time `start_us`; nothing rendered yet.
  void Start(std::uint64_t start_us);

  // A device's pull: renders the next `frames` samples into `out`, running
  // every timer tick that falls inside them.
  void Fill(std::int16_t* out, std::size_t frames);

  // A virtual clock's push: runs every timer tick due by program time
  // `t_us`, each at its sample, and renders the samples before `t_us` into
  // `sink`. `before_tick` (may be null) is called ahead of each tick, before
  // its samples are rendered; it may throw to end the run there.
  void RenderUntil(std::uint64_t t_us, SampleSink& sink, platform::BeforeTick before_tick = nullptr,
                   void* context = nullptr);
  // The samples before `t_us` alone, no tick run (the end of a run).
  void RenderSamplesUntil(std::uint64_t t_us, SampleSink& sink);

  // Goes on from sample `frame` without rendering the ones before it (the
  // device stopped pulling for a while: the ticks ran in the waits).
  void SkipTo(std::uint64_t frame) {
    if (frame > frames_done_) frames_done_ = frame;
  }

  // Samples rendered (or skipped) so far.
  std::uint64_t frames_done() const { return frames_done_; }
  // The number of samples that lie before program time `t_us`.
  std::uint64_t FramesBefore(std::uint64_t t_us) const;

 private:
  // Renders into the buffer being filled up to sample number `frame`.
  void RenderUpTo(std::uint64_t frame);
  // Renders into `sink` up to sample number `frame`, in pieces.
  void RenderInto(SampleSink& sink, std::uint64_t frame);

  std::uint64_t start_us_ = 0;
  std::uint64_t frames_done_ = 0;
  std::int16_t* out_ = nullptr;  // the buffer being filled, from sample number first_
  std::uint64_t first_ = 0;
  std::uint64_t last_ = 0;
  SampleSink* sink_ = nullptr;  // RenderUntil's
  platform::BeforeTick before_tick_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace music
