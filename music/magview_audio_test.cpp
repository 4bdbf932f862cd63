// SPDX-License-Identifier: GPL-3.0-or-later
// What a listener hears of the whole program: magview run headless on the
// sample issue with --audio, the WAV measured.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "music/opl_emulator.h"
#include "platform/clock.h"
#include "tests/support/process.h"
#include "tests/support/snapshot_reader.h"

namespace {

namespace fs = std::filesystem;

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<std::int16_t> samples;
};

Wav ReadWav(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> b(std::istreambuf_iterator<char>(in), {});
  Wav wav;
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(b[at + i]) << (8 * i);
    return v;
  };
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return wav;
  wav.channels = int(le(22, 2));
  wav.rate = int(le(24, 4));
  wav.bits = int(le(34, 2));
  const std::size_t bytes = le(40, 4);
  for (std::size_t i = 44; i + 1 < 44 + bytes && i + 1 < b.size(); i += 2) {
    wav.samples.push_back(static_cast<std::int16_t>(le(i, 2)));
  }
  return wav;
}

double Rms(const std::vector<std::int16_t>& s, double from_s, double to_s) {
  const std::size_t from = std::size_t(from_s * music::kSampleRate);
  const std::size_t to = std::min(s.size(), std::size_t(to_s * music::kSampleRate));
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return from < to ? std::sqrt(sum / double(to - from)) : 0;
}

// The time of the last sample that is not 0, in seconds; -1 for none.
double LastSound(const std::vector<std::int16_t>& s) {
  for (std::size_t i = s.size(); i-- > 0;)
    if (s[i] != 0) return double(i) / music::kSampleRate;
  return -1;
}

class MagviewAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("magview-audio-" + std::to_string(random()));
    FreshIssue();
  }
  // A copy of the sample issue, as it is in the repository.
  void FreshIssue() {
    fs::remove_all(dir_ / "issue");
    fs::create_directories(dir_);
    fs::copy(fs::path(KORMALINTA_SOURCE_DIR) / "examples" / "issue1", dir_ / "issue",
             fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path res2() const { return dir_ / "issue" / "res2"; }

  struct Run {
    int exit_code = -1;
    Wav wav;
    double esc_s = 0, exit_s = 0;  // program time of the Esc key read and of the end
    std::string exit_music;        // the player's state at the end
  };
  Run RunEsc(std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {MAGVIEW_PATH,  "--display=none",
                                     "-C",          (dir_ / "issue").string(),
                                     "--keys",      "esc",
                                     "--audio",     (dir_ / "out.wav").string(),
                                     "--snapshots", (dir_ / "snaps").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    fs::remove_all(dir_ / "snaps");
    testsupport::ProcessResult result = testsupport::RunProcess(argv);
    Run run;
    run.exit_code = result.exit_code;
    run.wav = ReadWav(dir_ / "out.wav");
    for (const testsupport::Snapshot& s : testsupport::ReadSnapshots(dir_ / "snaps")) {
      if (s.event == "key" && s.key == "esc") run.esc_s = double(s.time_ms) / 1000;
      if (s.event == "exit") {
        run.exit_s = double(s.time_ms) / 1000;
        run.exit_music = s.music;
      }
    }
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return run;
  }

  fs::path dir_;
};

constexpr double kTick = 65536.0 / 1193182.0;
constexpr double kPaletteFade = 63 * 0.040;  // before the music starts

TEST_F(MagviewAudio, TheMusicFromTheIntroToTheFadeAtTheEnd) {
  Run run = RunEsc();
  ASSERT_EQ(run.wav.rate, music::kSampleRate);
  ASSERT_EQ(run.wav.channels, 1);
  ASSERT_EQ(run.wav.bits, 16);
  // Every millisecond of program time, silence included.
  EXPECT_NEAR(double(run.wav.samples.size()) / run.wav.rate, run.exit_s, 0.002);
  ASSERT_GT(run.esc_s, 8.0);
  EXPECT_GE(run.exit_s - run.esc_s, 6.0);

  EXPECT_EQ(Rms(run.wav.samples, 0, kPaletteFade - 0.01), 0);  // the start-up line fades in silence
  EXPECT_GT(Rms(run.wav.samples, kPaletteFade + 0.5, run.esc_s), 1000);  // intro picture and menu
  // The fade: still sounding at first, digitally silent 63 ticks after Esc.
  EXPECT_GT(Rms(run.wav.samples, run.esc_s + 0.1, run.esc_s + 1.0), 300);
  const double last = LastSound(run.wav.samples);
  EXPECT_GT(last, run.esc_s + 60 * kTick);
  EXPECT_LE(last, run.esc_s + 64 * kTick);
  EXPECT_GE(run.exit_s - last, 2.4);  // silence for the rest of the 6000 ms wait
  EXPECT_EQ(run.exit_music, "released");
}

TEST_F(MagviewAudio, WithoutAModuleTheReaderRunsSilentAndStillWaits) {
  const Run playing = RunEsc();
  struct Case {
    const char* what;
    std::string index;            // the kormalin.ini to use, or empty: the sample's
    std::uintmax_t module_bytes;  // the size musica.hsc is cut or padded to, or 0: as it is
    std::vector<std::string> options;
  } cases[] = {
      {"no [sound] line: an empty name",
       "[intro_img]\r\nintro.pcx\r\n[articulos]\r\nEditorial <EDITOR.TXT\r\n[fin_articulos]\r\n",
       0,
       {}},
      {"a missing file",
       "[intro_img]\r\nintro.pcx\r\n[sound]\r\nnada.hsc\r\n[articulos]\r\nEditorial "
       "<EDITOR.TXT\r\n[fin_articulos]\r\n",
       0,
       {}},
      {"larger than the largest free block", "", 70000, {"--heap", "66000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshIssue();
    if (!c.index.empty()) std::ofstream(res2() / "kormalin.ini", std::ios::binary) << c.index;
    if (c.module_bytes) fs::resize_file(res2() / "musica.hsc", c.module_bytes);
    Run run = RunEsc(c.options);
    EXPECT_EQ(run.exit_music, "empty");
    EXPECT_EQ(LastSound(run.wav.samples), -1);  // not a sample of sound
    EXPECT_NEAR(double(run.wav.samples.size()) / music::kSampleRate, run.exit_s, 0.002);
    EXPECT_GE(run.exit_s - run.esc_s, 6.0);  // the wait is still there
    EXPECT_NEAR(run.exit_s - run.esc_s, playing.exit_s - playing.esc_s, 0.05);
  }
}

TEST_F(MagviewAudio, EachEmulatorCanBeChosen) {
  for (const auto& [emulator, name] : music::kOplEmulatorNames) {
    SCOPED_TRACE(std::string(name));
    Run run = RunEsc({"--opl=" + std::string(name)});
    EXPECT_GT(Rms(run.wav.samples, kPaletteFade + 0.5, run.esc_s), 1000);
  }
}

}  // namespace
