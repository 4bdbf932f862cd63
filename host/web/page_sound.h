// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page's Web Audio as the live host's sound device: the page pulls the
// music from the one sample clock (music/sample_clock.h), sample n standing
// for program time n / 49716 s, and its pulls run the timer tick. On the
// virtual clock of the tests the waits render the music instead, as the
// headless host does, and the page gets silence. A test may ask for the
// samples of the first moments of a run (page::RecordSamples).
#include <cstdint>
#include <functional>
#include <string>

#include "host/live/sound_device.h"
#include "music/sample_clock.h"

namespace host::web {

class PageSound : public live::SoundDevice {
 public:
  // `record_us`: the samples of the first .. us go to the page. `now` is
  // the program's clock (the live host's).
  PageSound(bool virtual_clock, std::uint64_t record_us, std::function<std::uint64_t()> now);

  bool Open(std::uint64_t now_us, std::string* message) override;
  void Close() override { open_ = false; }
  bool is_open() const override { return open_; }
  // The page mutes its own audio; the music plays on.
  void SetMuted(bool muted) override { muted_ = muted; }
  bool muted() const override { return muted_; }
  bool RunsTheTicks(std::uint64_t now_us) override;

  // The page's pull: the next `frames` samples (after a long pause in the
  // pulls, from the present on).
  void Fill(std::int16_t* out, std::size_t frames);
  // The same from sample `first` on (those before it skipped, when the
  // music has not reached it); returns the number of the first one given.
  std::uint64_t FillFrom(std::int16_t* out, std::size_t frames, std::uint64_t first);

 private:
  struct Recorder : music::SampleSink {
    void Take(const std::int16_t* samples, std::size_t count) override;
    void Record(const std::int16_t* samples, std::size_t count, std::uint64_t first);
    const music::SampleClock* clock = nullptr;
    std::uint64_t wanted = 0;  // samples
  };

  bool virtual_clock_;
  bool open_ = false;
  bool muted_ = false;
  std::function<std::uint64_t()> now_;
  music::SampleClock samples_;  // sample 0 is program time 0
  Recorder recorder_;
};

}  // namespace host::web
