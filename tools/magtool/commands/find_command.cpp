// SPDX-License-Identifier: GPL-3.0-or-later
// magtool find DIR... WORDS
#include <cstdio>
#include <memory>

#include "platform/printable_text.h"
#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/jobs/issue_folders.h"
#include "tools/magtool/jobs/search_text.h"

namespace magtool {

namespace {

// The leading arguments that are folders are the issues; the words begin
// at the first that is not.
int RunFind(const std::vector<std::string>& arguments) {
  std::vector<std::string> folders, words;
  for (const std::string& a : arguments) {
    std::error_code ec;
    if (words.empty() && fs::is_directory(a, ec))
      folders.push_back(a);
    else
      words.push_back(a);
  }
  if (folders.empty()) throw Error("find: name at least one issue folder, then the words");
  if (words.empty()) throw Error("find: no words to look for after the issue folders");
  int status = 0;
  int found = 0;
  for (const fs::path& issue : IssueFoldersOf(folders)) {
    try {
      const IssueText text = ReadIssueText(issue);
      for (const Hit& hit : Find(text, words)) {
        // The folder's name and the line come from the data: escaped.
        std::printf("%s %d:%d: %s\n", platform::PrintableText(issue.string()).c_str(), hit.article,
                    hit.page, platform::PrintableText(hit.line).c_str());
        ++found;
      }
    } catch (const ReaderStopped& e) {
      Note(issue.string() + ": not searched: " + platform::PrintableText(e.line));
      status = 1;
    }
  }
  if (found == 0) status = 1;
  return status;
}

}  // namespace

void AddFindCommand(Command& app, int& status) {
  auto arguments = std::make_shared<std::vector<std::string>>();
  Command find = app.Subcommand(
      "find",
      "Find words in the text of issues, as the reader shows it (issue, article:page, line)");
  find.Option("DIR... WORDS", *arguments,
              "The issues' folders (or a folder holding them), then the words")
      .Required();
  find.Footer(
      "A line is found when every word begins a word of it; case and accents do not matter "
      "(camion finds camión). Each hit is printed as DIR A:P: LINE, A:P as magview --goto takes "
      "it. Exit status 0 when something was found, 1 when nothing was or an issue could not be "
      "read.");
  find.Run([arguments, &status] { status = RunFind(*arguments); });
}

}  // namespace magtool
