// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The project's PC, booted for a tool: the reader's and the VGA modules' own
// functions then read files exactly as magview does. A session boots the
// platform in a start directory with a host on a virtual clock; a sandbox is a temporary start
// directory with res2/ for files that live anywhere else.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/run_error.h"
#include "tools/magtool/base/common.h"

namespace magtool {

// Boots the platform in `start_directory` (and with `executable` as the
// program's own file when not empty) on `host`, or when null on a virtual
// clock with no keys (platform/virtual_host.h).
void BootSession(const fs::path& start_directory, const fs::path& executable = {},
                 platform::HostLink* host = nullptr);

// Runs `body` on the booted PC; the halt it ended with, or nothing.
inline std::optional<platform::ProgramHalt> RunGuarded(const std::function<void()>& body) {
  return platform::RunUntilHalt(body);
}

// A temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "magtool");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A temporary start directory with res2/; Put places a file there under a
// DOS name of its own, and Boot starts a session in it.
class Sandbox {
 public:
  Sandbox() : dir_("magtool-sandbox") { fs::create_directories(dir_.path() / "res2"); }
  void Put(const std::string& name, const Bytes& bytes) const;
  void Boot(platform::HostLink* host = nullptr) const { BootSession(dir_.path(), {}, host); }
  const fs::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// The lines of a text file of the booted session as the reader reads them
// (the platform's line reader), each kept whole; `dos_name` is relative to
// the start directory. A missing file is a ProgramHalt.
std::vector<std::string> ReaderLinesOf(const std::string& dos_name);

// The same for bytes held in memory, read in a sandbox of its own: this
// boots the PC.
std::vector<std::string> ReaderLines(const Bytes& bytes);

}  // namespace magtool
