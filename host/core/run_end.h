// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The end of a run, the same for every host, native and web: the host
// finished, the exit snapshot, the outputs closed, the closing screen on
// standard output, the halt's lines and any failure on standard error, and
// the exit code.
#include <functional>
#include <string>
#include <vector>

#include "host/core/final_screen.h"
#include "host/core/program_host.h"
#include "host/core/snapshot_sink.h"
#include "platform/pc.h"
#include "platform/run_error.h"

namespace host {

// What a kind of host does at the end beyond the standard streams.
struct RunEndSteps {
  // The closing screen's characters (natively in the terminal's locale).
  AppendCharacter append = AppendUtf8;
  // Closes the run's files once the host has finished; a line for each that
  // failed. Empty: there are none.
  std::function<void(std::vector<std::string>& errors)> close_outputs;
  // Ends standard output after the closing screen; false with the reason
  // when what was written did not all arrive. Empty: it is flushed.
  std::function<bool(std::string* error)> end_standard_output;
};

// The end as said.
struct RunEnd {
  std::string screen;  // the closing screen, as written to standard output
  std::string detail;  // the line said after the report ("NAME: ..."), or empty
  int exit_code = 0;
};

// Says `line` on standard error after the program's name. Lines name files
// and folders, and quote data: printed with control bytes escaped.
void Say(const char* program_name, const std::string& line);

// Ends the run of `pc` that stopped with `halt` on `host` (the run's
// snapshots reported to `snapshots`). The exit code is 128 + the signal for an end
// signal (one that came during the shut-down too: SIGPIPE from a pager that
// went away), else the halt's, else kExitOutputFailed when an output failed.
RunEnd EndRun(const char* program_name, const platform::ProgramHalt& halt, const platform::Pc& pc,
              ProgramHost& host, SnapshotSink& snapshots, const RunEndSteps& steps);

}  // namespace host
