// SPDX-License-Identifier: GPL-3.0-or-later
// magtool new DIR [--name NAME]
#include <memory>

#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/jobs/issue_build.h"

namespace magtool {

namespace {

struct NewArguments {
  std::string dir, name = "MI REVISTA";
};

int RunNew(const NewArguments& a) {
  NewIssue(a.dir, a.name);
  Note(a.dir + ": ready; magview " + a.dir + " shows it. Edit " + a.dir +
       "/src and run: magtool build " + a.dir + "/src " + a.dir);
  return 0;
}

}  // namespace

void AddNewCommand(Command& app, int& status) {
  auto a = std::make_shared<NewArguments>();
  Command fresh = app.Subcommand("new", "A new issue from a template, ready for magview");
  fresh.Option("DIR", a->dir, "A folder that does not exist yet (or is empty)").Required();
  fresh.Option("--name", a->name, "The magazine's name for the banner and the picture");
  fresh.Footer(
      "Two texts are the reader's own and do not change with the issue: the title bar of the\n"
      "article pages says \"KORMALINTA #1\" and the closing screen \"KORMALINTA #2\".");
  fresh.Run([a, &status] { status = RunNew(*a); });
}

}  // namespace magtool
