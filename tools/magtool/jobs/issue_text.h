// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An issue as the reader shows it: its articles, titles and page counts as
// the reader reads them, and the text screen of every page, recorded by
// running the reader over the issue on the headless host with the keys of
// one walk through it (as `magview --snapshots` runs it). Shared by the web
// edition's text alternative, the site's search index and `magtool find`.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/vga_state.h"
#include "tools/magtool/base/common.h"
#include "tools/magtool/formats/screen.h"

namespace magtool {

// magview stops on the issue: `line` is the reader's own error line and
// what went wrong ("Runtime error 002 at ...: res2\kormalin.ini: ...").
struct ReaderStopped : Error {
  ReaderStopped(const std::string& what, std::string reader_line)
      : Error(what), line(std::move(reader_line)) {}
  std::string line;
};

// What there is to show: the articles, their menu titles (as UTF-8, trimmed;
// the file name for an empty title), their file names and their pages, read
// by the reader. An article the reader stops on (its file missing or
// unreadable, an empty name) has no pages; `stops` says what the reader
// says then, without the folder it looked in.
struct IssueContents {
  int count = 0;
  std::vector<int> pages;
  std::vector<std::string> titles, files, stops;
};

// Boots the PC. Throws ReaderStopped when the reader cannot read the index.
IssueContents ReadContents(const fs::path& issue);

// The screens of one walk through the whole issue, by label ("menu",
// "article K page P", see PageLabel), and the closing screen.
struct WalkScreens {
  std::map<std::string, ScreenImage> screens;
  ScreenImage closing;
  // The whole VGA at the start of the intro picture's wait (none when the
  // picture was never shown), and at the menu's first key read.
  std::optional<platform::VgaState> intro, menu;
};

std::string PageLabel(int article, int page);

// One walk through the whole issue: the menu, every page of every article,
// and out (an article the reader stops on is not entered); the screen at
// each key read is recorded. Boots the PC; throws
// ReaderStopped when the reader stops on the way.
WalkScreens WalkThrough(const fs::path& issue, const IssueContents& contents);

// The screen's characters as Unicode, one line per row ending in "\n",
// trailing blanks and blank rows at the end left out.
std::string ScreenText(const ScreenImage& screen);

}  // namespace magtool
