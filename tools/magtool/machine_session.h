#pragma once
// The project's PC, booted for a tool: the reader's and the VGA modules' own
// functions then read files exactly as magview does. A session boots the
// platform in a start directory with a host on a virtual clock (no keys
// unless given); a sandbox is a temporary start directory with res2/ for
// files that live anywhere else.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/run_error.h"
#include "tools/magtool/common.h"

namespace magtool {

// A virtual clock and a queue of keys; a wait for a key the queue cannot
// give ends the program with exit code 124, as the headless host does.
class QuietHost : public platform::HostLink {
 public:
  void Type(platform::KeyEntry key) { keys_.push_back(std::move(key)); }
  std::uint64_t NowMicros() override { return now_us_; }
  void WaitUntil(std::uint64_t until_us) override;
  void WaitForKey(std::uint64_t deadline_us) override;
  void Present() override;

 private:
  std::uint64_t now_us_ = 0;
  std::vector<platform::KeyEntry> keys_;
  std::size_t next_ = 0;
};

// Boots the platform in `start_directory` (and with `executable` as the
// program's own file when not empty) on `host`, or on a QuietHost when null.
void BootSession(const fs::path& start_directory, const fs::path& executable = {},
                 platform::HostLink* host = nullptr);

// Runs `body` on the booted PC; the halt it ended with, or nothing.
std::optional<platform::ProgramHalt> RunGuarded(const std::function<void()>& body);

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
