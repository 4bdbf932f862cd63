// SPDX-License-Identifier: GPL-3.0-or-later
// magtool check DIR [--json] [--exe MAGVIEW]
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/magtool/checks/check.h"
#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"

namespace magtool {

namespace {

struct CheckArguments {
  std::string dir, exe;
  bool json = false;
};

// Whether `dir` holds a res2 folder, in any letter case (as DOS finds it).
bool HasResourceFolder(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "res2" && entry.is_directory(ec)) return true;
  }
  return false;
}

// 2 when the folder cannot be read at all.
int RunCheck(const CheckArguments& a) {
  // A folder that is no issue at all: one line, not a finding for each
  // file magview would miss.
  std::error_code ec;
  if (std::filesystem::is_directory(a.dir, ec) && !HasResourceFolder(a.dir)) {
    Note("no issue here: " + a.dir + " has no res2 folder (magtool new DIR makes one)");
    return 1;
  }
  CheckOptions options;
  options.executable = a.exe;
  CheckReport report;
  try {
    report = CheckIssue(a.dir, options);
  } catch (const Error& e) {
    Note(e.what());
    return 2;
  }
  std::fputs((a.json ? FormatReportJson(report) : FormatReport(report)).c_str(), stdout);
  return report.clean() ? 0 : 1;
}

}  // namespace

void AddCheckCommand(Command& app, int& status) {
  auto a = std::make_shared<CheckArguments>();
  Command check = app.Subcommand("check", "Report everything magview would hit in an issue");
  check.Option("DIR", a->dir, "The issue's folder (the one that holds res2/)").Required();
  check.Flag("--json", a->json, "Findings as JSON, for tools");
  check.Option("--exe", a->exe, "A packed magview: check the intro picture it carries");
  check.Footer("Exit code: 0 clean, 1 problems found, 2 the folder cannot be read.");
  check.Run([a, &status] { status = RunCheck(*a); });
}

}  // namespace magtool
