// SPDX-License-Identifier: GPL-3.0-or-later
// magtool export site ISSUE... OUT
#include <memory>

#include "platform/printable_text.h"
#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/jobs/export_site.h"
#include "tools/magtool/jobs/issue_folders.h"

namespace magtool {

namespace {

// 1 when an issue could not be read (it is on the shelf, marked), or its
// page lacks a file magview reads.
int RunExportSite(const std::vector<std::string>& arguments) {
  // The last argument is the site's folder, so one issue makes two arguments. The test also keeps
  // end() - 1 and back() below valid.
  if (arguments.size() < 2) throw Error("export site: name the issues, then the site's folder");
  // For `a b out`, named holds a and b, and out is left for back().
  const std::vector<std::string> named(arguments.begin(), arguments.end() - 1);
  for (const std::string& n : named) {
    std::error_code ec;
    // Tested here and not on the option, whose check would also cover the site's folder, which
    // need not exist yet. All names are tested before the export starts. With ec, a path that
    // cannot be queried counts as no directory instead of throwing a filesystem error.
    if (!fs::is_directory(n, ec)) throw Error(n + ": not a directory");
  }
  ExportOptions options;
  options.progress = [](const std::string& s) { Note(s); };
  // A named folder can stand for several issues, so r.issues may be longer than named.
  const SiteResult r = ExportSite(IssueFoldersOf(named), arguments.back(), options);
  // Only ever raised to 1, and the loop goes on after a bad issue, so one failure hides no notes
  // about the others.
  int status = 0;
  for (const SiteIssue& issue : r.issues) {
    for (const std::string& left : issue.not_packed)
      Note(issue.dir + ": not in the site: res2/" + platform::PrintableText(left));
    for (const std::string& left : issue.refused)
      Note(issue.dir + ": not in the site: res2/" + platform::PrintableText(left));
    // Tested apart from the error below: an issue with both problems gets both notes.
    if (!issue.complete) {
      Note(issue.dir + ": the site lacks files that magview reads: it would run otherwise");
      status = 1;
    }
    // An unreadable issue is named by its source folder and gets no article and page counts.
    if (!issue.error.empty()) {
      Note(platform::PrintableText(issue.source.string()) +
           ": the reader cannot read it (on the shelf, marked): " +
           platform::PrintableText(issue.error));
      status = 1;
    } else {
      Note(issue.dir + ": " + Count(issue.articles, "article", "articles") + ", " +
           Count(issue.pages, "page", "pages"));
    }
  }
  // Counts the unreadable issues too, as they are in r.issues like the rest.
  Note(arguments.back() + ": " + Count(r.issues.size(), "issue", "issues") + ", " +
       std::to_string(r.bytes) + " bytes");
  return status;
}

}  // namespace

void AddExportSiteCommand(Command& exporter, int& status) {
  // One list for issues and site folder together, filled at the parse and kept alive by the
  // closure until the run splits it.
  auto arguments = std::make_shared<std::vector<std::string>>();
  Command site = exporter.Subcommand(
      "site", "A run of issues as one web site: a shelf with covers, every issue, a search");
  // A single positional takes everything: at least 2 values, with -1 for no upper limit.
  site.Option("ISSUE... OUT", *arguments,
              "The issues' folders (or a folder holding them), then the site's folder (made, "
              "or replaced when it holds an earlier export)")
      .Required()
      .Expected(2, -1);
  site.Footer(
      "Open OUT/index.html in a browser (from disk or any web server). A folder that holds issue "
      "folders stands for them, ordered by the number in their names. An issue the reader cannot "
      "read stays on the shelf, marked with the reader's error; the site is written and the exit "
      "status is 1, as it is when an issue's page lacks a file magview reads.");
  site.Run([arguments, &status] { status = RunExportSite(*arguments); });
}

}  // namespace magtool
