// SPDX-License-Identifier: GPL-3.0-or-later
// Symbolic links that lead out of the data folder, and the data folder
// itself a link out of the issue: the reader refuses every name through them
// (path not found), and export html publishes nothing from them. Links that
// stay inside work as the files and folders they lead to.
#include "tools/magtool/checks/checker.h"

namespace magtool {

void Checker::CheckLinks() {
  const fs::path res2 = dir_ / "res2";
  std::error_code ec;
  if (fs::symlink_status(res2, ec).type() == fs::file_type::symlink) {
    if (platform::ResolveDosName(".\\res2", start_).link_leaves) {
      Fail("link-out", "res2", 0,
           "a symbolic link to " + Quote(fs::read_symlink(res2, ec).string()) +
               ", which leads out of the issue folder: the reader refuses every file in it "
               "(path not found)");
      return;
    }
  }
  // Links to folders are not followed here: what they lead to is looked at
  // where it lies.
  for (fs::recursive_directory_iterator it(res2, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_symlink(ec)) continue;
    std::string dos = ".\\res2";
    std::string shown = "res2";
    for (const fs::path& part : it->path().lexically_relative(res2)) {
      dos += "\\" + part.string();
      shown += "/" + part.string();
    }
    if (platform::ResolveDosName(dos, start_).link_leaves) {
      Fail("link-out", shown, 0,
           "a symbolic link to " + Quote(fs::read_symlink(it->path(), ec).string()) +
               ", which leads out of the data folder: the reader refuses it (path not found)");
    }
  }
}

}  // namespace magtool
