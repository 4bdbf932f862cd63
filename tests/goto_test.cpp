// SPDX-License-Identifier: GPL-3.0-or-later
// The deep start, --goto A:P, in the headless host: the state it reaches is
// the state the keys to that page reach (the snapshot at the end the same
// in everything but its number), past the end it stops at the last article
// or page and says so, and --keys go on from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "tests/support/process.h"
#include "tests/support/snapshot_reader.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadSnapshots;
using testsupport::RunProcess;
using testsupport::Snapshot;

const std::string kIssue = std::string(KORMALINTA_SOURCE_DIR) + "/examples/issue2";

class GotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("magview-goto-" + std::to_string(random()));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The run's last snapshot, and what it said on standard error.
  Snapshot Last(const std::vector<std::string>& options, std::string* err = nullptr) {
    const fs::path snaps = dir_ / std::to_string(runs_++);
    std::vector<std::string> args = {MAGVIEW_PATH, "--display=none", kIssue, "--snapshots",
                                     snaps.string()};
    args.insert(args.end(), options.begin(), options.end());
    const auto r = RunProcess(args);
    if (err) *err = r.err;
    const auto all = ReadSnapshots(snaps);
    EXPECT_FALSE(all.empty());
    return all.empty() ? Snapshot{} : all.back();
  }

  fs::path dir_;
  int runs_ = 0;
};

void ExpectSameState(const Snapshot& a, const Snapshot& b, const std::string& what) {
  EXPECT_EQ(a.time_ms, b.time_ms) << what;
  EXPECT_EQ(a.event, b.event) << what;
  EXPECT_EQ(a.text, b.text) << what;
  EXPECT_EQ(a.dac, b.dac) << what;
  EXPECT_EQ(a.font, b.font) << what;
  EXPECT_EQ(a.music, b.music) << what;
  EXPECT_EQ(a.mode, b.mode) << what;
  EXPECT_EQ(a.exit_code, b.exit_code) << what;
}

TEST_F(GotoTest, ReachesWhatTheKeysReach) {
  struct Case {
    const char* go_to;
    const char* keys;  // the walk a person would type
    const char* note;  // on standard error, or ""
  };
  const Case cases[] = {
      {"1:1", "enter", ""},
      {"4:2", "down down down enter down", ""},
      {"4", "down down down enter", ""},
      {"6:1", "down down down down down enter", ""},
      {"2:9", "down enter down down", "--goto 2:9: article 2 has 2 pages; showing the last"},
      {"9:1", "down down down down down down up enter",
       "--goto 9:1: the issue has 6 articles; showing the last"},
  };
  for (const Case& c : cases) {
    std::string err;
    const Snapshot reached = Last({"--goto", c.go_to}, &err);
    const Snapshot walked = Last({"--keys", c.keys});
    ExpectSameState(reached, walked, c.go_to);
    if (*c.note)
      EXPECT_NE(err.find(std::string("magview: ") + c.note + "\n"), std::string::npos)
          << c.go_to << ": " << err;
    else
      EXPECT_EQ(err.find("--goto"), std::string::npos) << c.go_to << ": " << err;
  }
}

TEST_F(GotoTest, KeysGoOnFromThePageAndEscShowsTheContents) {
  // The script's keys, and their waits, start where the walk ends.
  const Snapshot there = Last({"--goto", "4:2"});
  const Snapshot later = Last({"--goto", "4:2", "--keys", "wait:500 up"});
  EXPECT_EQ(later.time_ms, there.time_ms + 500);
  EXPECT_EQ(later.text, Last({"--keys", "down down down enter down up"}).text);
  ExpectSameState(Last({"--goto", "5:2", "--keys", "esc"}),
                  Last({"--keys", "down down down down enter down esc"}), "esc");
  // The walk's own key reads write no snapshots: the first is the script's.
  const auto snaps = dir_ / "first";
  RunProcess({MAGVIEW_PATH, "--display=none", kIssue, "--goto", "3:2", "--keys", "up",
              "--snapshots", snaps.string()});
  const auto all = ReadSnapshots(snaps);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].key, "up");
}

TEST_F(GotoTest, RefusesWhatIsNoPage) {
  for (const char* bad : {"0:1", "1:0", "x", "2:", ":2", "2:3:4", "-1"}) {
    const auto r = RunProcess({MAGVIEW_PATH, "--display=none", kIssue, "--goto", bad});
    EXPECT_EQ(r.exit_code, 64) << bad;
    EXPECT_NE(r.err.find("--goto"), std::string::npos) << bad << ": " << r.err;
  }
  const auto twister = RunProcess({TWISTER_PATH, "--display=none", "--goto", "1:1"});
  EXPECT_EQ(twister.exit_code, 64);
}

}  // namespace
