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

// The check of an output on what was opened: empty unless the open file
// `fd` (named `output`) is one of `inputs` or a file in an input folder
// (another name, a hard link, a link swapped in after the check by name);
// else "refusing to write OUT: it is the input IN".
std::string OpenedOverInput(int fd, const std::filesystem::path& output,
                            const std::vector<std::filesystem::path>& inputs);

// Empty unless `output`, or a folder it would be made in, is spelt as the
// data folder `data_name` (in any letter case, as DOS names match) directly
// in the issue folder `issue`: made there it would stand beside the data
// folder (RES2 and res2) and be read in its place. Else
//   "refusing to write OUT: it would be the data folder res2 of ISSUE"
std::string OutputAsDataFolder(const std::filesystem::path& output,
                               const std::filesystem::path& issue, const std::string& data_name);

}  // namespace host
