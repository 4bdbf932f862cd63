// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/audio/audio_output.h"

#include "host/native/fault_fade.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "music/opl_emulator.h"
#include "platform/timer.h"

namespace host::audio {

namespace {

// 512 samples are 10.3 ms at the chip's rate.
constexpr int kBufferFrames = 512;

// Keeps standard error quiet while it lives: the sound libraries below SDL
// (ALSA) print their own lines when there is no device, and the user is to
// see only ours.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

std::uint64_t SteadyMicroseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

bool AudioOutput::Open(std::uint64_t now_us, std::string* message) {
  Close();
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (message)
      *message = std::string("no sound system (") + SDL_GetError() + "): the music stays silent";
    return false;
  }
  samples_.Start(now_us);
  start_us_ = now_us;
  callbacks_ = 0;
  last_callback_us_ = 0;
  stream_running_ = false;
  longest_gap_us_ = 0;
  late_callbacks_ = 0;
  closing_ = false;
  gain_ = muted_ ? 0 : kFadeFrames;
  print_stats_ = std::getenv("KORMALINTA_AUDIO_STATS") != nullptr;
  SDL_AudioSpec want{};
  want.freq = music::kSampleRate;  // SDL converts to the device's rate
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = &AudioOutput::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    if (message)
      *message = std::string("no sound device (") + SDL_GetError() + "): the music stays silent";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  buffer_frames_ = have.samples;
  period_us_ =
      static_cast<std::uint64_t>(have.samples) * 1000000 / static_cast<std::uint64_t>(have.freq);
  SDL_PauseAudioDevice(device_, 0);
  SetFaultFade(&closing_, &callbacks_, period_us_);
  return true;
}

void AudioOutput::Close() {
  if (device_ == 0) return;
  SetFaultFade(nullptr, nullptr, 0);
  // The next callback fades to zero within its buffer, and the one after it
  // means that buffer has gone to the device. A device that stopped calling
  // back is not waited for long.
  closing_ = true;
  const std::uint64_t fade_out_by = callbacks_ + 2;
  const std::uint64_t give_up_us = SteadyMicroseconds() + 100000 + 4 * period_us_;
  while (callbacks_ < fade_out_by && SteadyMicroseconds() < give_up_us) SDL_Delay(1);
  SDL_CloseAudioDevice(device_);  // waits for a running callback to end
  if (print_stats_)
    std::fprintf(stderr,
                 "audio: %llu callbacks of %d samples; once running, longest gap %.1f ms, "
                 "%llu late (over %.1f ms)\n",
                 static_cast<unsigned long long>(callbacks_.load()), buffer_frames_,
                 static_cast<double>(longest_gap_us_) / 1000.0,
                 static_cast<unsigned long long>(late_callbacks_),
                 2.0 * static_cast<double>(period_us_) / 1000.0);
  if (print_stats_)
    std::fprintf(stderr,
                 "audio: sample 0 is program time %llu us, handed over at realtime %lld.%09lld; "
                 "%d samples a buffer\n",
                 static_cast<unsigned long long>(start_us_),
                 static_cast<long long>(first_callback_realtime_ns_ / 1000000000),
                 static_cast<long long>(first_callback_realtime_ns_ % 1000000000), buffer_frames_);
  device_ = 0;
  buffer_frames_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::ApplyGain(std::int16_t* samples, std::size_t count) {
  const int target = (muted_ || closing_) ? 0 : kFadeFrames;
  if (gain_ == kFadeFrames && target == kFadeFrames) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (gain_ != target) gain_ += gain_ < target ? 1 : -1;
    samples[i] = static_cast<std::int16_t>(samples[i] * gain_ / kFadeFrames);
  }
}

void AudioOutput::Fill(void* self_pointer, std::uint8_t* stream, int bytes) {
  auto* self = static_cast<AudioOutput*>(self_pointer);
  const std::uint64_t called_us = SteadyMicroseconds();
  if (self->callbacks_ > 0) {
    const std::uint64_t gap = called_us - self->last_callback_us_;
    // The device fills its first buffers one right after another, after a
    // stall of its own start-up: the stream runs from the first callback
    // that comes at the pace of playing.
    if (!self->stream_running_ && gap >= self->period_us_ / 2) {
      self->stream_running_ = true;
    } else if (self->stream_running_) {
      self->longest_gap_us_ = std::max(self->longest_gap_us_, gap);
      if (gap > 2 * self->period_us_) ++self->late_callbacks_;
    }
  }
  self->last_callback_us_ = called_us;
  if (self->callbacks_ == 0) {
    self->first_callback_realtime_ns_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count();
  }
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
  self->samples_.Fill(samples, count);
  self->ApplyGain(samples, count);
  ++self->callbacks_;
}

}  // namespace host::audio
