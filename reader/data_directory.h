// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data directory ".\res2\", put in front of every data file name.
#include <string_view>

#include "platform/short_string.h"
#include "reader/magazine_files.h"

namespace reader {

inline constexpr std::string_view DataDirectory = ".\\res2\\";

// ".\res2\" followed by the first 12 characters of `name` (the DOS 8.3 form).
inline platform::ShortString<255> DataFilePath(std::string_view name) {
  platform::ShortString<255> path = DataDirectory;
  path.append(FileName(name).view());
  return path;
}

}  // namespace reader
