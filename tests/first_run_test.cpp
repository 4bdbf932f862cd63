// SPDX-License-Identifier: GPL-3.0-or-later
// What a person sees on a first run that cannot go on: the line that says
// what to do, and the exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kormalinta/version.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProcess;

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kormalinta-first-run-" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(::getpid()));
    fs::create_directories(dir_ / "empty");
    std::ofstream(dir_ / "a-file") << "not a folder\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FirstRun, SaysWhatToDo) {
  const std::string empty = (dir_ / "empty").string();
  const std::string file = (dir_ / "a-file").string();
  const std::string issue = std::string(KORMALINTA_SOURCE_DIR) + "/examples/issue1";
  struct Case {
    const char* situation;
    std::vector<std::string> args;  // after env's, which clear the display
    int exit_code;
    std::string err;  // standard error, exactly
  } cases[] = {
      {"run where there is no issue",
       {"-C", empty, MAGVIEW_PATH, "--display=none"},
       3,
       "magview: no issue found in " + empty +
           " (it has no res2 folder); name an issue's folder: magview DIR\n"},
      {"a file named for the folder",
       {MAGVIEW_PATH, "--display=none", file},
       64,
       "magview: " + file + " is not a folder; name an issue's folder: magview DIR\n"},
      {"a folder that is not there",
       {MAGVIEW_PATH, "--display=none", empty + "/nope"},
       64,
       "magview: there is no folder " + empty + "/nope; name an issue's folder: magview DIR\n"},
      {"a window with no display to open it on",
       {MAGVIEW_PATH, "--display=window", "--mute", issue},
       69,
       "magview: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); "
       "use --display=terminal or --display=none\n"},
      // (No word from SDL's Wayland driver before ours.)
      {"a window on a display that does not answer",
       {"XDG_RUNTIME_DIR=", "DISPLAY=:9999", MAGVIEW_PATH, "--display=window", "--mute", issue},
       69,
       "magview: cannot open a window: no X server answers at DISPLAY=:9999; use "
       "--display=terminal or --display=none\n"},
      {"headless with no keys",
       {MAGVIEW_PATH, "--display=none", issue},
       124,
       "magview: no keys to read: with --display=none keys come only from --keys, e.g. --keys "
       "\"down enter esc\"\n"},
      {"twister headless with no keys",
       {TWISTER_PATH, "--display=none"},
       124,
       "twister: no keys to read: with --display=none keys come only from --keys, e.g. --keys "
       "\"space space space\"\n"},
      {"twister given a folder",
       {TWISTER_PATH, issue},
       64,
       "twister: reads no folder, so \"" + issue + "\" has no use (see --help)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
    if (c.args[0] == "-C") {
      argv.push_back("-C");  // env's own: the folder the program starts in
      argv.insert(argv.end(), c.args.begin() + 1, c.args.end());
    } else {
      argv.insert(argv.end(), c.args.begin(), c.args.end());
    }
    testsupport::ProcessResult run = RunProcess(argv);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.situation;
    // The run-time error's own line comes first when the program ran.
    std::string err = run.err;
    if (err.starts_with("Runtime error ")) err.erase(0, err.find('\n') + 1);
    EXPECT_EQ(err, c.err) << c.situation;
  }
}

TEST(Version, EveryProgramPrintsTheProjectsVersion) {
  for (const auto& [path, name] : {std::pair{MAGVIEW_PATH, "magview"}, {TWISTER_PATH, "twister"}}) {
    testsupport::ProcessResult run = RunProcess({path, "--version"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, std::string(name) + " " + kormalinta::kVersion + "\n");
  }
}

}  // namespace
