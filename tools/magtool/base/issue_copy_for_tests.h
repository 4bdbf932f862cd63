// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of magtool's tests: the sample issue copied to a folder of the
// test's own, and small file helpers.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/magtool/base/common.h"
#include "tools/magtool/base/machine_session.h"

namespace magtool::testing {

inline const fs::path kSourceRoot = KORMALINTA_SOURCE_DIR;
inline const fs::path kSampleIssue = kSourceRoot / "examples" / "issue1";
inline const fs::path kSampleSources = kSourceRoot / "examples" / "issue1-src";

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& path) {
  return ReadTextFile(path);
}

// A copy of the sample issue (res2/ only) in a temporary folder.
class IssueCopy {
 public:
  IssueCopy() : dir_("magtool-test-issue") {
    fs::copy(kSampleIssue / "res2", dir_.path() / "res2", fs::copy_options::recursive);
  }
  const fs::path& dir() const { return dir_.path(); }
  fs::path res2(const std::string& name) const { return dir_.path() / "res2" / name; }

 private:
  TempDir dir_;
};

}  // namespace magtool::testing
