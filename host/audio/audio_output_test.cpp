// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/audio/audio_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "music/resident_player.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "tests/support/test_machine.h"

namespace host::audio {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Standard error of this process, caught in a file while the object lives.
class CaughtStandardError {
 public:
  CaughtStandardError()
      : path_(fs::temp_directory_path() / ("audio-stderr-" + std::to_string(::getpid()))) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    std::FILE* file = std::fopen(path_.c_str(), "w");
    ::dup2(::fileno(file), 2);
    std::fclose(file);
  }
  std::string Text() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    std::ifstream in(path_);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    fs::remove(path_);
    return text;
  }

 private:
  fs::path path_;
  int saved_ = -1;
};

TEST(AudioOutput, NoDeviceMeansOneLineAndSilence) {
  testsupport::TestMachine machine;
  // ALSA with a device that is not there (or no ALSA at all).
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("AUDIODEV", "kormalinta_no_such_pcm", 1);
  AudioOutput output;
  std::string message;
  CaughtStandardError caught;
  const bool opened = output.Open(0, &message);
  const std::string err = caught.Text();
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("AUDIODEV");
  EXPECT_FALSE(opened);
  EXPECT_FALSE(output.is_open());
  EXPECT_NE(message.find("silent"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_EQ(err, "") << "the sound libraries spoke";
  output.Close();  // nothing to close

  // The program's ticks then run in its waits.
  EXPECT_FALSE(output.RunsTheTicks(1000000));
}

TEST(AudioOutput, TheDeviceRendersTheMusicAndRunsTheTickOnItsSampleClock) {
  // SDL's disk driver plays in real time into a file: what the device got.
  const fs::path raw =
      fs::temp_directory_path() / ("audio-disk-" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  testsupport::TestMachine machine;
  const std::vector<std::uint8_t> module =
      ReadBytes(fs::path(KORMALINTA_SOURCE_DIR) / "examples" / "issue1" / "res2" / "musica.hsc");
  ASSERT_FALSE(module.empty());
  AudioOutput output;
  std::string message;
  ASSERT_TRUE(output.Open(0, &message)) << message;
  EXPECT_TRUE(output.is_open());
  // At most 20 ms of sound in the device's buffer.
  EXPECT_GT(output.buffer_frames(), 0);
  EXPECT_LE(output.buffer_frames(), music::kSampleRate / 50);
  music::PlayerStart(module.data(), static_cast<std::uint32_t>(module.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // An end that skips the shut-down: the device closes with the music playing.
  output.Close();
  output.Close();  // safe twice
  music::PlayerStop();
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");

  std::vector<std::uint8_t> bytes = ReadBytes(raw);
  fs::remove(raw);
  const std::size_t frames = bytes.size() / 2;
  // Real time: about 1.5 s went through the device.
  EXPECT_GT(frames, std::size_t(music::kSampleRate));
  EXPECT_LT(frames, std::size_t(music::kSampleRate) * 3);
  // Every tick that falls inside the samples played has run, and no other.
  EXPECT_EQ(platform::TicksRun(), platform::TicksBy(frames * 1000000 / music::kSampleRate));
  double sum = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto s = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    sum += double(s) * s;
  }
  EXPECT_GT(std::sqrt(sum / double(frames)), 300);  // music

  // The output fades to zero in kFadeFrames samples, and the last buffer the
  // device got (at least 10 ms) is silent: no note is cut at full level.
  auto sample = [&](std::size_t i) {
    return std::abs(static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
  };
  std::size_t silent_from = frames;
  while (silent_from > 0 && sample(silent_from - 1) == 0) --silent_from;
  EXPECT_GE(frames - silent_from, std::size_t(music::kSampleRate / 100));
  ASSERT_GT(silent_from, std::size_t(AudioOutput::kFadeFrames));
  for (std::size_t i = silent_from - AudioOutput::kFadeFrames; i < silent_from; ++i) {
    EXPECT_LE(sample(i), 32768 * (silent_from - i) / AudioOutput::kFadeFrames + 1) << i;
  }
}

TEST(AudioOutput, StatisticsLeaveTheStartUpOut) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  testsupport::TestMachine machine;
  AudioOutput output;
  std::string message;
  ASSERT_TRUE(output.Open(0, &message)) << message;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  output.Close();
  ::unsetenv("SDL_AUDIODRIVER");
  // About one callback a buffer; none of the gaps of the running stream is
  // much longer than a buffer's period (10.3 ms).
  const std::uint64_t period_us =
      std::uint64_t{512} * 1000000 / static_cast<std::uint64_t>(music::kSampleRate);
  EXPECT_GT(output.callbacks(), 10u);
  EXPECT_GT(output.longest_gap_us(), period_us / 2);
  EXPECT_LE(output.late_callbacks(), output.callbacks() / 10);
}

}  // namespace
}  // namespace host::audio
