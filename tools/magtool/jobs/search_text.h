// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Search over the text of issues, as the reader shows it: the body rows of
// every article page (the title bar and the status row repeat on every page
// and are left out), recorded by running the reader headless
// (issue_text.h). Words are folded: lower case, and the accents of Spanish
// and the other letters of code page 437 dropped (`camion` finds `camión`;
// ñ stays ñ, a letter of its own). A line is a hit when every word of the
// query begins a word of the line. The site's search box folds and matches
// the same way (host/web/page/shelf.js).
#include <string>
#include <vector>

#include "tools/magtool/base/common.h"
#include "tools/magtool/jobs/issue_text.h"

namespace magtool {

// One code point at a time: each maps to exactly one, so a match in the
// folded text is at the same place in the text.
char32_t FoldCharacter(char32_t c);
std::string Fold(std::string_view utf8);
// The words of folded text: runs of letters and digits.
std::vector<std::string> Words(std::string_view folded);

struct PageText {
  int article = 0, page = 0;
  std::vector<std::string> lines;  // rows 2-24 as UTF-8, trailing blanks dropped
};

struct IssueText {
  IssueContents contents;
  std::vector<PageText> pages;  // article by article, page by page
};

// Runs the reader over the issue (boots the PC); throws ReaderStopped.
IssueText ReadIssueText(const fs::path& issue);
// The same from a walk already made.
IssueText IssueTextOf(const IssueContents& contents, const WalkScreens& walk);

struct Hit {
  int article = 0, page = 0, row = 0;  // row: 1-23 on the page
  std::string line;
};

// The lines on which every word of `query` (folded here) begins a word; a
// query with no words finds nothing.
std::vector<Hit> Find(const IssueText& text, const std::vector<std::string>& query);

}  // namespace magtool
