// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SDL2 sound device of the window and terminal hosts: plays the resident
// music player, and runs the user timer tick from the device's own sample
// clock (the audio thread is the timer interrupt). The headless host renders
// on its virtual clock instead.
#include <atomic>
#include <cstdint>
#include <string>

#include "host/live/sound_device.h"
#include "music/sample_clock.h"

namespace host::audio {

class AudioOutput : public live::SoundDevice {
 public:
  AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput() override { AudioOutput::Close(); }

  // Opens the device and starts playing; program time `now_us` is the moment
  // the first sample stands for. False, with a line for the user in
  // *message, when there is no device (the program then runs silent).
  bool Open(std::uint64_t now_us, std::string* message) override;
  // Fades the output to zero (a few milliseconds), lets the faded buffer
  // reach the device and stops it; safe to call twice. Every end goes this
  // way, so that a run cut short does not cut a note at full level.
  void Close() override;
  bool is_open() const override { return device_ != 0; }

  // Muted, the music plays on unheard: the output fades to zero and stays
  // there until unmuted, when it fades back in.
  void SetMuted(bool muted) override { muted_ = muted; }
  bool muted() const override { return muted_; }

  // The device's buffer, in samples at music::kSampleRate (0 when closed).
  int buffer_frames() const { return buffer_frames_; }

  // Callbacks since Open; once the stream runs (from the first callback
  // that comes after the device's first buffers were filled, so that the
  // start-up stall is left out) the longest time between two callbacks and
  // the callbacks later than twice the buffer's period: how near the device
  // came to running dry. With KORMALINTA_AUDIO_STATS set in the
  // environment, Close prints them on standard error.
  std::uint64_t callbacks() const { return callbacks_; }
  std::uint64_t longest_gap_us() const { return longest_gap_us_; }
  std::uint64_t late_callbacks() const { return late_callbacks_; }

  // Samples of the fade to zero (and of the fade back in after a mute).
  static constexpr int kFadeFrames = 200;  // 4.0 ms

 private:
  // The device's callback (the audio thread): renders the buffer and runs
  // the ticks that fall inside it.
  static void Fill(void* self, std::uint8_t* stream, int bytes);
  // Takes the gain of the samples toward 0 (muted or closing) or 1.
  void ApplyGain(std::int16_t* samples, std::size_t count);

  std::uint32_t device_ = 0;
  int buffer_frames_ = 0;
  music::SampleClock samples_;                   // sample 0 at Open (audio thread only while open)
  std::uint64_t start_us_ = 0;                   // the program time of sample 0
  std::int64_t first_callback_realtime_ns_ = 0;  // when sample 0 went to SDL
  // Written by the audio thread while open; read after Close, or (the
  // count) by Close while it waits for the fade to go out.
  std::atomic<std::uint64_t> callbacks_ = 0;
  std::uint64_t last_callback_us_ = 0;
  bool stream_running_ = false;
  std::uint64_t longest_gap_us_ = 0;
  std::uint64_t late_callbacks_ = 0;
  std::uint64_t period_us_ = 0;
  std::atomic<bool> muted_ = false;
  std::atomic<bool> closing_ = false;
  int gain_ = kFadeFrames;  // of kFadeFrames (audio thread)
  bool print_stats_ = false;
};

}  // namespace host::audio
