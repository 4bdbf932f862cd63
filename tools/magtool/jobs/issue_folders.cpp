// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/jobs/issue_folders.h"

#include <algorithm>
#include <cctype>

namespace magtool {

// Turns folder names into the issue folders they stand for. A name whose folder holds a res2
// directory is kept as it is; otherwise its direct subfolders, and nothing deeper, are put to the
// same test. Listing errors are not reported: a folder that cannot be listed counts as one without
// res2.
bool IsIssueFolder(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (Lower(it->path().filename().string()) == "res2" && it->is_directory(ec)) return true;
  return false;
}

long NumberInName(const std::string& name) {
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  const auto first = std::find_if(name.begin(), name.end(), digit);
  if (first == name.end()) return -1;
  const auto last = std::find_if_not(first, name.end(), digit);
  // Nine digits at most, so that the value fits even a 32-bit long and std::stol does not throw on
  // a long run.
  const std::string digits(first, std::min(last, first + 9));
  return std::stol(digits);
}

std::vector<fs::path> IssueFoldersOf(const std::vector<std::string>& named) {
  std::vector<fs::path> issues;
  for (const std::string& name : named) {
    const fs::path folder(name);
    if (IsIssueFolder(folder)) {
      issues.push_back(folder);
      continue;
    }
    std::vector<fs::path> inside;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec) && IsIssueFolder(it->path())) inside.push_back(it->path());
    if (inside.empty()) {
      issues.push_back(folder);
      continue;
    }
    std::sort(inside.begin(), inside.end(), [](const fs::path& a, const fs::path& b) {
      const std::string na = a.filename().string(), nb = b.filename().string();
      const long ka = NumberInName(na), kb = NumberInName(nb);
      // "issue2" (2) comes before "issue10" (10), which plain name order would reverse; a name
      // without digits counts as -1 and comes first.
      if (ka != kb) return ka < kb;
      return na < nb;
    });
    issues.insert(issues.end(), inside.begin(), inside.end());
  }
  return issues;
}

}  // namespace magtool
