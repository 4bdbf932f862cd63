// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/checks/check.h"

#include "music/resident_player.h"
#include "reader/magazine_index.h"
#include "tools/magtool/checks/checker.h"

namespace magtool {

// Walks the issue in a fixed order and gathers findings in report_, which CheckIssue returns. The
// index must be read before the articles, since their names and count come from MagazineIndex;
// without it those steps are skipped, but the screen is still checked. CheckIssue throws for an
// unusable folder or program before a Checker exists.
CheckReport Checker::Run() {
  CheckLinks();
  CheckFont();
  const IndexLines where = CheckIndex();
  if (index_read_) {
    CheckMusic();
    CheckPicture();
  }
  CheckScreen();
  if (index_read_) {
    // An article listed twice is read the same both times: it is said once.
    std::set<std::string> seen;
    for (int slot = 1; slot <= reader::MagazineIndex.articleCount; ++slot) {
      const std::string name = Lower(reader::MagazineIndex.articles[slot].fileName.str());
      // Names are compared in lower case. Empty ones are never skipped, so each nameless entry is
      // reported.
      if (!name.empty() && !seen.insert(name).second) continue;
      CheckArticle(slot, where.article_line[slot]);
    }
  }
  music::PlayerStop();
  return report_;
}

CheckReport CheckIssue(const fs::path& directory, const CheckOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) {
    throw Error(directory.string() +
                (fs::exists(directory, ec) ? ": not a folder" : ": no such folder"));
  }
  // Opening an iterator shows whether the folder can be listed, which is_directory does not tell.
  fs::directory_iterator probe(directory, ec);
  if (ec) throw Error(directory.string() + ": cannot be read (" + ec.message() + ")");
  if (!options.executable.empty() && !fs::is_regular_file(options.executable, ec))
    throw Error(options.executable.string() + ": no such program");
  Checker checker(directory, options);
  return checker.Run();
}

}  // namespace magtool
