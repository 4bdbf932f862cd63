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

#include "tools/magtool/common.h"

namespace magtool {

struct ExportOptions {
  std::function<void(const std::string&)> progress;
};

struct ExportResult {
  int articles = 0, pages = 0, data_files = 0;
  std::vector<std::string> not_packed;  // "NAME: why", files of res2/ left out
};

// True when this magtool carries the web edition (em++ was found when it
// was built); ExportHtml throws without it.
bool HaveWebEdition();

// Writes the site into `out` (made, or replaced when it holds an earlier
// export); refuses an issue that magview stops on. Boots the PC.
ExportResult ExportHtml(const fs::path& issue, const fs::path& out, const ExportOptions& options);

}  // namespace magtool
