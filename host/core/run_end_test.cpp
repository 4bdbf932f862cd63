// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/run_end.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/host_options.h"
#include "platform/pc.h"
#include "platform/video_bios.h"

namespace host {
namespace {

// Runs EndRun once per table row against a stub host and a recording snapshot sink, then checks
// what came out of every channel. Each row sets the halt that EndRun receives and which of the two
// closing steps fails. Standard output and standard error are captured around the call, so the
// order and exact text of the messages are tested along with the exit code.
struct EndedHost : ProgramHost {
  bool Start(std::string* /*error*/) override { return true; }
  void Finish() override { finished = true; }
  std::uint64_t NowMicros() override { return 1234; }
  void WaitUntil(std::uint64_t /*until_us*/) override {}
  void WaitForKey(std::uint64_t /*deadline_us*/) override {}
  void Present() override {}
  bool finished = false;
};

// Keeps exit events and drops the other kinds, so the size check in the test means exactly one
// exit snapshot was reported.
struct ExitSnapshot : SnapshotSink {
  void Write(SnapshotEvent event, std::uint64_t time_us, const std::string& /*key*/,
             int exit_code) override {
    if (event == SnapshotEvent::kExit) seen.push_back({time_us, exit_code});
  }
  struct Seen {
    std::uint64_t time_us;
    int exit_code;
  };
  std::vector<Seen> seen;
};

struct Case {
  const char* name;
  platform::ProgramHalt halt;
  bool output_fails;
  bool stdout_fails;
  int exit_code;
  // Compared with the whole of standard error, so an empty string demands that nothing is said.
  const char* said;  // on standard error, in this order
};

class EndRunCases : public ::testing::TestWithParam<Case> {};

// The exit code and the lines of every way a run ends, native and web.
TEST_P(EndRunCases, GivesTheExitCodeAndSaysWhy) {
  const Case& c = GetParam();
  auto pc = std::make_unique<platform::Pc>();
  pc->vga = platform::PowerOnVga();
  // One character in the first cell is enough: the closing screen is expected as "A" and a
  // newline, without the blank cells and rows after it.
  pc->vga.text[0] = 'A';
  EndedHost host;
  ExitSnapshot snapshots;
  RunEndSteps steps;
  steps.close_outputs = [&](std::vector<std::string>& errors) {
    if (c.output_fails) errors.push_back("out.wav: no space left on device");
  };
  // While this step is set, EndRun leaves the flush of standard output to it. Its error joins the
  // list after those from close_outputs.
  steps.end_standard_output = [&](std::string* error) {
    if (!c.stdout_fails) return true;
    *error = "standard output: broken";
    return false;
  };
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const RunEnd end = EndRun("prog", c.halt, *pc, host, snapshots, steps);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(end.exit_code, c.exit_code);
  EXPECT_EQ(err, c.said);
  EXPECT_EQ(out, "A\n");
  EXPECT_EQ(end.screen, out);
  EXPECT_TRUE(host.finished);
  ASSERT_EQ(snapshots.seen.size(), 1u);
  EXPECT_EQ(snapshots.seen[0].time_us, 1234u);
  // The snapshot holds the halt's own code, because EndRun writes it before any output is closed.
  // In the row where out.wav fails it records 0 while the run ends with kExitOutputFailed.
  EXPECT_EQ(snapshots.seen[0].exit_code, c.halt.exit_code);
}

// Row names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EndRunCases,
    ::testing::Values(
        Case{"a_plain_end", {0, "", ""}, false, false, 0, ""},
        Case{"a_halt_keeps_its_code", {255, "", ""}, false, false, 255, ""},
        Case{"a_run_time_error_is_said",
             {2, "Runtime error 002 at 0000:0000.", "res2\\x.txt: \x1b[2Jfile not found"},
             false,
             false,
             2,
             "Runtime error 002 at 0000:0000.\nprog: res2\\x.txt: \\x1B[2Jfile not found\n"},
        Case{"an_output_that_failed_is_74",
             {0, "", ""},
             true,
             false,
             kExitOutputFailed,
             "prog: out.wav: no space left on device\n"},
        Case{"standard_output_that_failed_is_74",
             {0, "", ""},
             false,
             true,
             kExitOutputFailed,
             "prog: standard output: broken\n"},
        Case{"a_run_time_error_comes_first",
             {3, "Runtime error 003 at 0000:0000.", ""},
             true,
             false,
             3,
             "Runtime error 003 at 0000:0000.\nprog: out.wav: no space left on device\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
