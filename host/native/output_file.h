// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing the outputs of a run (snapshots, pictures, the WAV, standard
// output) completely or not at all: a write, a flush or a close that fails is
// an output failure, reported with its reason, and the partial file removed.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/core/host_options.h"  // kExitOutputFailed

namespace host {

// Writes `size` bytes as a new file at `path`, in place of a file there (the
// file system writes a truncated file out when it is closed, which costs more
// than the write). False with "cannot write PATH: REASON" when it cannot; no
// partial file is left.
bool WriteNewFile(const std::filesystem::path& path, const void* data, std::size_t size,
                  std::string* error);

// Writes all of `size` bytes to `fd`, going on after short writes and
// interrupted calls; false with errno set when the device refuses.
bool WriteAll(int fd, const void* data, std::size_t size);

// False with a reason when no file can be made in `dir` (a read-only file
// system, no permission).
bool CanMakeFilesIn(const std::filesystem::path& dir, std::string* error);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file opened later takes its number and receives what is meant for it.
void OpenStandardDescriptors();

// Flushes and closes standard output (nothing may use it afterwards); false with the reason when
// what was written to it did not all arrive (a full device).
bool CloseStandardOutput(std::string* error);

// Writes `text` to standard output, keeping why the first failed write
// failed for CloseStandardOutput (a failed write drops its bytes, and a
// later flush has nothing left to say why).
void WriteStandardOutput(std::string_view text);

}  // namespace host
