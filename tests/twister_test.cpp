// SPDX-License-Identifier: GPL-3.0-or-later
// twister end to end: the program run through the headless host; the frames
// in the snapshots compared pixel for pixel with frames built here from the
// rules of the stages.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/video_bios.h"
#include "tests/support/process.h"
#include "tests/support/snapshot_reader.h"
#include "twister/expected_frame_for_tests.h"
#include "twister/twister_tables.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadSnapshots;
using testsupport::RunProcess;
using testsupport::Snapshot;
using Bytes = std::vector<std::uint8_t>;

class TwisterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("twister-e2e-" + std::to_string(random()));
    fs::create_directories(root_ / "start");
    fs::create_directories(root_ / "snaps");
    twister::BuildTables();
  }
  void TearDown() override { fs::remove_all(root_); }

  testsupport::ProcessResult Run(std::vector<std::string> options) {
    // Started in a folder of its own (env -C), which it must leave as it was.
    std::vector<std::string> args = {
        "/usr/bin/env",   "-C",          (root_ / "start").string(), TWISTER_PATH,
        "--display=none", "--snapshots", (root_ / "snaps").string()};
    args.insert(args.end(), options.begin(), options.end());
    return RunProcess(args);
  }
  std::vector<Snapshot> Snapshots() { return ReadSnapshots(root_ / "snaps"); }

  // A frame of `stage` for counter values `frame` and `sway`.
  static Bytes Frame(int stage, std::uint32_t frame, std::uint32_t sway = 0) {
    return twister::ExpectedFrame(stage, frame, sway);
  }

  // The 64-colour ramp over the rest of the standard mode-13h palette.
  static Bytes RampDac() {
    Bytes dac;
    for (int i = 0; i < 256; ++i) {
      const platform::DacColour c = platform::StandardGraphicsDac()[i];
      if (i < 64) {
        dac.insert(dac.end(), {0, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2)});
      } else {
        dac.insert(dac.end(), {c.red, c.green, c.blue});
      }
    }
    return dac;
  }

  fs::path root_;
};

TEST_F(TwisterTest, ThreeKeysTypedAheadShowOneFrameEachAndTheWord) {
  auto result = Run({"--keys", "a b c"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "zumbelo\n");
  EXPECT_EQ(result.err, "");
  std::vector<Snapshot> snaps = Snapshots();
  ASSERT_EQ(snaps.size(), 4u);
  const Bytes frames[] = {Frame(1, 1), Frame(2, 2), Frame(3, 6, 3)};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(snaps[i].event, "key");
    EXPECT_EQ(snaps[i].key, std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(snaps[i].mode, 19);
    EXPECT_EQ(snaps[i].vram, frames[i]);
    EXPECT_EQ(snaps[i].dac, RampDac());
  }
  EXPECT_EQ(snaps[3].event, "exit");
  EXPECT_EQ(snaps[3].mode, 3);
  EXPECT_EQ(snaps[3].exit_code, 0);
  // It reads and writes no file.
  EXPECT_TRUE(fs::is_empty(root_ / "start"));
}

TEST_F(TwisterTest, ASecondOfStage1IsSeventyFrames) {
  auto result = Run({"--keys", "wait:1000 a b c"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "zumbelo\n");
  std::vector<Snapshot> snaps = Snapshots();
  ASSERT_EQ(snaps.size(), 4u);
  EXPECT_EQ(snaps[0].time_ms, 1000u);
  int shown = 0;
  for (int n = 1; n <= 256 && shown == 0; ++n) {
    if (snaps[0].vram == Frame(1, n)) shown = n;
  }
  EXPECT_EQ(shown, 70);
  EXPECT_EQ(snaps[1].vram, Frame(2, 71));
  EXPECT_EQ(snaps[2].vram, Frame(3, 75, 72));
}

TEST_F(TwisterTest, ExtendedKeyEndsTwoStages) {
  auto result = Run({"--keys", "down x"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "zumbelo\n");
  std::vector<Snapshot> snaps = Snapshots();
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(snaps[0].key, "down");
  EXPECT_EQ(snaps[0].vram, Frame(1, 1));
  EXPECT_EQ(snaps[1].key, "x");
  EXPECT_EQ(snaps[1].vram, Frame(3, 6, 3));
}

TEST_F(TwisterTest, CtrlBreakEndsWith255InGraphicsMode) {
  auto result = Run({"--keys", "a ctrl-break"});
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.out, "");
  std::vector<Snapshot> snaps = Snapshots();
  ASSERT_FALSE(snaps.empty());
  EXPECT_EQ(snaps.back().event, "exit");
  EXPECT_EQ(snaps.back().mode, 19);
  EXPECT_EQ(snaps.back().vram, Frame(2, 2));
}

TEST_F(TwisterTest, NoRoomForTheFrameBufferIsError203) {
  auto result = Run({"--heap", "60000", "--keys", "a b c"});
  EXPECT_EQ(result.exit_code, 203);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("Runtime error 203 at ", 0), 0u) << result.err;
  std::vector<Snapshot> snaps = Snapshots();
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].mode, 19);
  EXPECT_EQ(snaps[0].vram, Bytes(64000, 0));
}

}  // namespace
