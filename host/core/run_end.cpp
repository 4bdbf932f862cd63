// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/run_end.h"

#include <csignal>
#include <cstdio>

#include "host/core/end_signals.h"
#include "host/core/host_options.h"
#include "platform/printable_text.h"

namespace host {

void Say(const char* program_name, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program_name, platform::PrintableLines(line).c_str());
}

RunEnd EndRun(const char* program_name, const platform::ProgramHalt& halt, const platform::Pc& pc,
              ProgramHost& host, SnapshotSink& snapshots, const RunEndSteps& steps) {
  host.Finish();
  snapshots.Write(SnapshotEvent::kExit, host.NowMicros(), {}, halt.exit_code);
  std::vector<std::string> output_errors;
  if (steps.close_outputs) steps.close_outputs(output_errors);

  RunEnd end;
  end.screen = FinalScreenText(pc.vga, steps.append);
  std::fputs(end.screen.c_str(), stdout);
  std::string stdout_error;
  if (steps.end_standard_output) {
    if (!steps.end_standard_output(&stdout_error)) output_errors.push_back(stdout_error);
  } else {
    std::fflush(stdout);
  }
  if (!halt.report.empty()) std::fprintf(stderr, "%s\n", halt.report.c_str());
  if (!halt.detail.empty()) {
    end.detail = std::string(program_name) + ": " + platform::PrintableLines(halt.detail);
    std::fprintf(stderr, "%s\n", end.detail.c_str());
  }
  // A signal that came during the shut-down ends the run as one that came
  // before; everything else was written out.
  int sig = SignalThatHalted();
  if (sig == 0 && (sig = TakeEndSignal()) != 0) {
    std::fprintf(stderr, "%s: ended by %s\n", program_name, SignalName(sig));
  }
  for (const std::string& output_error : output_errors) {
    if (sig == SIGPIPE && output_error == stdout_error) continue;  // the signal says it
    Say(program_name, output_error);
  }
  if (sig) {
    end.exit_code = 128 + sig;
  } else if (output_errors.empty() || !halt.report.empty()) {
    // A run-time error keeps its number: it came first, and both are said.
    end.exit_code = halt.exit_code;
  } else {
    end.exit_code = kExitOutputFailed;
  }
  return end;
}

}  // namespace host
