// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// magtool export site: a run of issues as one static site, to open from
// disk (file://) or put on any static web host. One copy of the reader
// (magview.js and the page's scripts) for the whole site; per issue only its
// data (issue-data.js), its reader page with the text of every screen
// (export_html.h) and its cover. The shelf, index.html, lists every issue
// with its cover and its articles, each a link to its first page; the
// search box on the shelf and on every issue page loads search-index.js
// (search_index.h) the first time it is used. An issue the reader cannot
// read stays on the shelf, marked, with the reader's error line.
//
//   OUT/index.html, site.css, search.js, address.js, search-index.js,
//       magview.js, kormalinta.js, kormalinta.css
//   OUT/covers/DIR.png
//   OUT/DIR/index.html, OUT/DIR/issue-data.js     (DIR: the issue's folder name)
#include <string>
#include <vector>

#include "tools/magtool/base/common.h"
#include "tools/magtool/jobs/export_html.h"

namespace magtool {

struct SiteIssue {
  fs::path source;
  std::string dir;    // its folder in the site
  std::string title;  // UTF-8
  std::string error;  // the reader's error line when it cannot read the issue
  int articles = 0, pages = 0;
  std::vector<std::string> not_packed, refused;
  bool complete = true;  // false: the page lacks a file magview reads
};

struct SiteResult {
  std::vector<SiteIssue> issues;
  std::uintmax_t bytes = 0;  // the whole site
};

// The issue's title: the first line of its index when that is a comment
// ("# KORMALINTA #1 - índice del número" gives "KORMALINTA #1": the text up
// to a " - "), as UTF-8; else the folder's name.
std::string IssueTitle(const fs::path& issue);

// The site's folder name for each issue: its own folder's name when that is
// letters, digits, '.', '_' and '-' (not starting with '.'), else issueN;
// the same name twice gets -2, -3.
std::vector<std::string> SiteFolderNames(const std::vector<fs::path>& issues);

// Writes the site into `out` (made, or replaced when it holds an earlier
// export). Boots the PC. Throws Error only when nothing can be written; an
// issue the reader cannot read is in the result with its error.
SiteResult ExportSite(const std::vector<fs::path>& issues, const fs::path& out,
                      const ExportOptions& options);

}  // namespace magtool
