// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The issues named on a command line: a folder with res2/ in it (in any
// letter case, as the reader finds it) is an issue; a folder without one
// that holds issue folders stands for them, ordered by the first number in
// their names (then by name); any other folder is taken as an issue, which
// the reader will then fail on. Named issues keep the order they were named in.
#include <string>
#include <vector>

#include "tools/magtool/base/common.h"

namespace magtool {

bool IsIssueFolder(const fs::path& folder);
std::vector<fs::path> IssueFoldersOf(const std::vector<std::string>& named);
// The first run of digits in `name`, or -1.
long NumberInName(const std::string& name);

}  // namespace magtool
