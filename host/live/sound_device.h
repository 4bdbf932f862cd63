// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a live host's music sounds: a device that pulls samples from the
// music's sample clock (music/sample_clock.h), so that its callbacks run the
// timer tick (the audio thread, or the page's audio, is the timer
// interrupt). The window and the terminal play through SDL
// (host/audio/audio_output.h), the page through Web Audio (host/web/).
#include <cstdint>
#include <string>

namespace host::live {

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Starts playing; sample 0 stands for program time `now_us`. False, with
  // a line for the user in *message, when there is no device (the program
  // then runs silent).
  virtual bool Open(std::uint64_t now_us, std::string* message) = 0;
  // Stops playing (fading out first where the device can); safe to call twice.
  virtual void Close() = 0;
  virtual bool is_open() const = 0;
  // Muted, the music plays on unheard.
  virtual void SetMuted(bool muted) = 0;
  virtual bool muted() const = 0;
  // Asked in every wait: whether the device's sample clock runs the timer
  // ticks due by `now_us` (a device on the waits' own clock renders up to
  // there now); false: the live host runs them itself.
  virtual bool RunsTheTicks(std::uint64_t now_us) {
    (void)now_us;
    return is_open();
  }
};

}  // namespace host::live
