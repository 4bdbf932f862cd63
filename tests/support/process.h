// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program of the project as a user would, with its output captured.
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exit_code = -1;  // 128 + signal when killed by one
  std::string out, err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv);
// The same, calling `while_running` with the process id once it started.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::function<void(int pid)>& while_running);

}  // namespace testsupport
