// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// magtool check: reads an issue as magview would (the reader's own
// functions on the project's PC) and reports everything the reader would
// hit, with file and line; then a pass over the raw files for what the
// reader takes without complaint but surely not as meant.
#include <optional>
#include <string>
#include <vector>

#include "tools/magtool/base/common.h"

namespace magtool {

struct Finding {
  enum class Level { kError, kWarning };
  Level level = Level::kWarning;
  std::string code;  // a stable name for tools: "missing-file", "keyword-case", ...
  std::string file;  // relative to the issue directory: "res2/kormalin.ini"
  int line = 0;      // 1-based; 0 for the whole file
  std::string message;
  int runtime_error = 0;  // the error number magview stops with here, or 0
  std::string phase;      // where magview meets it: "start-up", "contents menu", "article 3"
};

struct CheckOptions {
  fs::path executable;        // a packed magview whose intro picture to check; empty: none
  double music_seconds = 10;  // how long the module is played to hear whether it sounds
};

struct CheckReport {
  fs::path directory;
  std::vector<Finding> findings;
  // The first error magview stops with on its way through the issue
  // (start-up, the menu, then each article in menu order).
  std::optional<Finding> stop;
  bool clean() const { return findings.empty(); }
  bool HasErrors() const {
    for (const Finding& f : findings) {
      if (f.level == Finding::Level::kError) return true;
    }
    return false;
  }
};

// Throws Error when `directory` cannot be read at all.
CheckReport CheckIssue(const fs::path& directory, const CheckOptions& options = {});

std::string FormatReport(const CheckReport& report);
std::string FormatReportJson(const CheckReport& report);

}  // namespace magtool
