// SPDX-License-Identifier: GPL-3.0-or-later
// magtool build SOURCES OUT [--dither]
#include <cstdio>
#include <memory>

#include "tools/magtool/checks/check.h"
#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/jobs/issue_build.h"

namespace magtool {

namespace {

struct BuildArguments {
  std::string sources, out;
  bool dither = false;
};

// 1 when the sources do not build or the built issue has errors; warnings
// (what the reader takes, perhaps not as meant) are printed and leave 0.
int RunBuild(const BuildArguments& a) {
  BuildOptions options;
  options.picture.dither = a.dither;
  options.say = [](const std::string& s) { Note(s); };
  Diagnostics d;
  const bool built = BuildIssue(a.sources, a.out, options, d);
  d.Print();
  if (!built) return 1;
  const CheckReport report = CheckIssue(a.out);
  std::fputs(FormatReport(report).c_str(), stdout);
  return report.HasErrors() ? 1 : 0;
}

}  // namespace

void AddBuildCommand(Command& app, int& status) {
  auto a = std::make_shared<BuildArguments>();
  Command build =
      app.Subcommand("build", "Make an issue from its sources (UTF-8 index and articles, ...)");
  build.Option("SOURCES", a->sources, "The sources' folder").Required().ExistingDirectory();
  build.Option("OUT", a->out, "The issue's folder (res2/ is written there)").Required();
  build.Flag("--dither", a->dither, "Dither the intro picture when its colours are reduced");
  build.Footer(
      "SOURCES holds kormalin.ini (UTF-8), articles/NAME.txt for each article it lists, the "
      "contents\n"
      "screen (contents.txt + contents.colours, contents.ans or kormali2.bin), the intro picture "
      "as\n"
      "NAME.png or NAME.pcx, and optionally fe_8x16.psf/.bdf/.fnt and the music module.\n"
      "The built issue is then checked as `magtool check` does.\n"
      "Exit code: 0 built (warnings, if any, are printed), 1 an error in the sources or in the\n"
      "built issue (a source that cannot be read or encoded, a name over 8.3, a finding that\n"
      "stops the reader).");
  build.Run([a, &status] { status = RunBuild(*a); });
}

}  // namespace magtool
