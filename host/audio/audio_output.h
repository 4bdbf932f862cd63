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

  // The device's buffer, in samples at music::kSampleRate (0 when closed).
  int buffer_frames() const { return buffer_frames_; }

  // Callbacks since Open and the longest time between two of them: how near
  // the device came to running dry. With KORMALINTA_AUDIO_STATS set in the
  // environment, Close prints both on standard error.
  std::uint64_t callbacks() const { return callbacks_; }
  std::uint64_t longest_gap_us() const { return longest_gap_us_; }

 private:
  // The device's callback (the audio thread): renders the buffer and runs
  // the ticks that fall inside it.
  static void Fill(void* self, std::uint8_t* stream, int bytes);
  // Renders the samples of the buffer being filled up to sample number
  // `up_to_frame` (counted from Open).
  void RenderFrames(std::uint64_t up_to_frame);

  std::uint32_t device_ = 0;
  int buffer_frames_ = 0;
  std::uint64_t start_us_ = 0;        // program time of sample 0
  std::uint64_t frames_done_ = 0;     // samples rendered since Open (audio thread only)
  std::int16_t* fill_out_ = nullptr;  // the buffer being filled, from sample number
  std::uint64_t fill_first_ = 0;      // fill_first_ to fill_last_
  std::uint64_t fill_last_ = 0;
  std::uint64_t callbacks_ = 0;  // audio thread while open, then read after Close
  std::uint64_t last_callback_us_ = 0;
  std::uint64_t longest_gap_us_ = 0;
  bool print_stats_ = false;
};

}  // namespace host::audio
