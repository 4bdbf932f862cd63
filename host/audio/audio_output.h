#pragma once
// The sound device: plays the resident music player through SDL2 audio, and
// runs the user timer tick from the device's own sample clock (the audio
// thread is the timer interrupt). Used by the window and terminal hosts; the
// headless host renders on its virtual clock instead.
#include <cstdint>
#include <string>

namespace host::audio {

class AudioOutput {
 public:
  AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput() { Close(); }

  // Opens the device and starts playing; program time `now_us` is the moment
  // the first sample stands for. False, with a line for the user in
  // *message, when there is no device (the program then runs silent).
  bool Open(std::uint64_t now_us, std::string* message);
  // Stops the device; safe to call twice.
  void Close();
  bool is_open() const { return device_ != 0; }

  // Runs the timer ticks due by `now_us` when no device plays (muted or none).
  static void RunTicksWithoutDevice(std::uint64_t now_us);

 private:
  std::uint32_t device_ = 0;
};

}  // namespace host::audio
