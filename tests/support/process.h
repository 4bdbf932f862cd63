#pragma once
// Runs a program of the project as a user would, with its output captured.
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exit_code = -1;  // 128 + signal when killed by one
  std::string out, err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv);

}  // namespace testsupport
