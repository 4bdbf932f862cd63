// SPDX-License-Identifier: GPL-3.0-or-later
// magtool check DIR [--json] [--exe MAGVIEW]
#include <cstdio>
#include <memory>

#include "tools/magtool/check.h"
#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"

namespace magtool {

namespace {

struct CheckArguments {
  std::string dir, exe;
  bool json = false;
};

// 2 when the folder cannot be read at all.
int RunCheck(const CheckArguments& a) {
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

void AddCheckCommand(CLI::App& app, int& status) {
  auto a = std::make_shared<CheckArguments>();
  auto* check = app.add_subcommand("check", "Report everything magview would hit in an issue");
  check->add_option("DIR", a->dir, "The issue's folder (the one that holds res2/)")->required();
  check->add_flag("--json", a->json, "Findings as JSON, for tools");
  check->add_option("--exe", a->exe, "A packed magview: check the intro picture it carries");
  check->footer("Exit code: 0 clean, 1 problems found, 2 the folder cannot be read.");
  check->callback([a, &status] { status = RunCheck(*a); });
}

}  // namespace magtool
