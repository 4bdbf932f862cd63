// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// magtool build and magtool new: an issue made from its sources.
//
// A source folder holds
//   kormalin.ini          the index in UTF-8 (the reader's own syntax)
//   articles/NAME.txt     one per article the index lists (see article.h)
//   contents.txt + contents.colours, or contents.ans, or kormali2.bin
//                         the contents screen (see screen.h)
//   NAME.png or NAME.pcx  the intro picture the index names (NAME.pcx)
//   fe_8x16.psf / .psf.gz / .bdf / .fnt
//                         the font (optional: an issue's font may be made
//                         apart, and is then left as it is)
//   the music module the index names (optional, copied as it is)
// and the issue is written to OUT/res2/.
#include <functional>
#include <string>

#include "tools/magtool/base/common.h"
#include "tools/magtool/formats/pcx.h"

namespace magtool {

struct BuildOptions {
  PcxOptions picture;
  std::function<void(const std::string&)> say;  // one line of progress
};

// Returns false (with the problems in `diagnostics`) when a source has
// errors; nothing is written then.
bool BuildIssue(const fs::path& source, const fs::path& out, const BuildOptions& options,
                Diagnostics& diagnostics);

// A new issue in `dir` (which must not exist or be empty): sources in
// dir/src, built into dir/res2.
void NewIssue(const fs::path& dir, const std::string& name);

}  // namespace magtool
