// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// No output may replace, remove or lie over one of the inputs of the run
// that makes it. Paths are compared as the files they name (device and
// inode, after resolving links), so another spelling, a link or a hard link
// of an input counts as that input.
#include <filesystem>
#include <string>
#include <vector>

namespace host {

enum class OutputKind {
  kFile,           // one file, made or replaced (a WAV)
  kFilesInFolder,  // files of its own written into a folder (snapshots)
  kFolder,         // a folder made or replaced as a whole (an export)
};

// Empty when writing `output` touches none of `inputs` (files, or folders
// with all that is in them); else, for a person, why it may not be written:
//   "refusing to write OUT: it is the input IN"
//   "refusing to write OUT: it is inside the input folder IN"
//   "refusing to write OUT: it holds the input IN"
std::string OutputOverInput(const std::filesystem::path& output, OutputKind kind,
                            const std::vector<std::filesystem::path>& inputs);

}  // namespace host
