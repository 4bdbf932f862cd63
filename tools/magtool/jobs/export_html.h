// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// magtool export html: the web edition of an issue, a static site that opens
// from disk (file://) or any web server. index.html runs the reader itself,
// compiled to WebAssembly (web_assets.h), on the issue's own res2/ (packed as
// issue-data.js, the format of host/web/page/pack-issue.mjs); beside the
// canvas it carries the text of the contents menu, of every article page and
// of the closing screen, recorded by running the reader over the issue on
// the headless host (as `magview --snapshots` runs it), for search, copying
// and screen readers. twister.html runs twister.
#include <functional>
#include <string>

#include "tools/magtool/base/common.h"
#include "tools/magtool/jobs/issue_text.h"

namespace magtool {

struct ExportOptions {
  std::function<void(const std::string&)> progress;
};

struct ExportResult {
  int articles = 0, pages = 0, data_files = 0;
  // "PATH: why", files of res2/ left out: names the reader can never ask
  // for, and files it could ask for that the site lacks (links out of the
  // data folder, special and oversize files).
  std::vector<std::string> not_packed, refused;
  // False when the site, lacking them, runs otherwise than magview: a file
  // the reader opens, or the file of an article it stops on.
  bool complete = true;
};

// True when this magtool carries the web edition (em++ was found when it
// was built); ExportHtml throws without it.
bool HaveWebEdition();

// Writes the site into `out` (made, or replaced when it holds an earlier
// export); refuses an issue that magview stops on before its menu. Boots
// the PC.
ExportResult ExportHtml(const fs::path& issue, const fs::path& out, const ExportOptions& options);

// What `export site` shares with this export: the issue's res2/ as
// issue-data.js (the files left out in `result`, and whether the page still
// runs as magview does), the reader's page with the issue's text in it
// (counting the pages in `result`), HTML escaping, a file of the built-in web
// edition.
std::string IssueDataScript(const fs::path& issue, const IssueContents& contents,
                            ExportResult& result);
std::string IssuePage(const IssueContents& contents, const WalkScreens& walk, ExportResult& result);
std::string EscapeHtml(std::string_view text);
// `text` with `marker` replaced by `by`; throws when the built-in page lacks it.
std::string ReplaceInPage(std::string text, std::string_view marker, const std::string& by);
std::string WebEditionFile(std::string_view name);
// Throws unless `out` is absent, empty or an earlier export (it holds the
// marker file, ExportMarkerFile()).
void CheckExportFolder(const fs::path& out);
const char* ExportMarkerFile();

}  // namespace magtool
