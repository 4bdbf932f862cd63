// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The music as a stream of samples whose sample n stands for program time
// n / kSampleRate: the timer tick runs at the sample where it falls, with the
// samples before it rendered first, as the sound device's callback does in
// the window host. Sample 0 is program time 0, so that the stream is the one
// `--audio` writes headless, sample for sample.
#include <cstddef>
#include <cstdint>

namespace host::web {

class SampleClock {
 public:
  // Boot: nothing rendered yet.
  void Reset() { frames_done_ = 0; }

  // Renders the next `frames` samples into `out`, running every timer tick
  // that falls inside them.
  void Fill(std::int16_t* out, std::size_t frames);

  // Goes on from sample `frame` without rendering the ones before it (the
  // page's audio stopped for a while: the ticks ran in the waits).
  void SkipTo(std::uint64_t frame) {
    if (frame > frames_done_) frames_done_ = frame;
  }

  // Samples rendered so far, and the program time the next one stands for.
  std::uint64_t frames_done() const { return frames_done_; }
  std::uint64_t next_sample_micros() const;

  // The number of samples that lie before program time `t_us`.
  static std::uint64_t FramesBefore(std::uint64_t t_us);

 private:
  void RenderUpTo(std::uint64_t frame);

  std::uint64_t frames_done_ = 0;
  std::int16_t* out_ = nullptr;  // the buffer being filled, from sample number first_
  std::uint64_t first_ = 0;
  std::uint64_t last_ = 0;
};

}  // namespace host::web
