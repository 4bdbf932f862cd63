// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// issue-data.js, the issue as the web page reads it: every file and folder
// of the data folder that the reader can open, by the reader's own rules
// (platform/dos_file.h), as host/web/page/pack-issue.mjs writes it:
//   var KormalintaIssue = {"files":{"res2/NAME":"<base64>","res2/SUB/":"",...}};
// A folder is a name ending in "/" (so that an empty one is there too).
#include <string>
#include <vector>

#include "tools/magtool/base/common.h"

namespace magtool {

// A file of res2/ the reader can ask for that the site lacks.
struct RefusedFile {
  std::string path;  // below res2/, "/" between folders
  std::string why;
  bool readable = false;  // the reader opens it (too large for the site, or unreadable)
};

struct IssueData {
  std::string script;  // issue-data.js
  int files = 0;       // files packed
  std::vector<RefusedFile> refused;
  std::vector<std::string> skipped;  // "PATH: why": names the reader can never ask for
};

IssueData PackIssueData(const fs::path& issue);

}  // namespace magtool
