// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DOS files: names like ".\res2\kormalin.ini" relative to the start
// directory, matched without regard to letter case component by component.
// A name that would leave the start directory (absolute, a drive, a ".."
// component) is refused as "path not found", anything but a plain file (a
// directory, a pipe, a device) as "access denied". Symbolic links are
// followed by our own walk, never by the host's: the first directory a name
// names (for the reader, the data folder .\res2\) must lie below the start
// directory, and everything after it below that directory; a link that would
// lead out (an absolute target, or ".." above it) is "path not found" too.
// A file opened is read only up to the size it had when it was opened, and
// after every 32 KB read from it the host may end the program (a signal).
// Every failure of an operation is a run-time error at the caller's site,
// except for TryOpen and TryReadExact.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include "platform/call_site.h"

namespace platform {

// A host file descriptor, closed with its owner.
class HostFd {
 public:
  HostFd() = default;
  explicit HostFd(int fd) : fd_(fd) {}
  HostFd(HostFd&& other) noexcept : fd_(other.Release()) {}
  HostFd& operator=(HostFd&& other) noexcept;
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  ~HostFd() { Reset(); }

  int get() const { return fd_; }
  int Release();
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct ResolvedName {
  int error = 0;                    // 0, or the DOS error code
  std::filesystem::path host_path;  // the file as found, links taken (for messages)
  bool case_differs = false;        // some component matched only without regard to case
  bool link_leaves = false;         // refused because a symbolic link leads out
  HostFd file;                      // open for reading when error is 0: a plain file
  std::uint64_t size = 0;           // its size when it was opened
};

// The start directory, opened once: every name is walked from this
// descriptor, so that the folder swapped for a link (or renamed) while a
// program runs changes nothing it reads.
class StartFolder {
 public:
  explicit StartFolder(const std::filesystem::path& dir);
  int fd() const { return fd_.get(); }
  int open_errno() const { return open_errno_; }  // why it could not be opened; 0 when open
  const std::filesystem::path& path() const { return path_; }

 private:
  HostFd fd_;
  int open_errno_ = 0;
  std::filesystem::path path_;
};

// Opens the start directory of the machine's configuration, for the run
// (BootMachine calls it): one descriptor held until the next boot.
void HoldStartFolder(const std::filesystem::path& dir);

// Opens a DOS name below the start directory by the rules above: the
// machine's (held since the boot), one opened for this name only, or one a
// caller holds for many names.
ResolvedName ResolveDosName(std::string_view dos_name);
ResolvedName ResolveDosName(std::string_view dos_name, const std::filesystem::path& start_dir);
ResolvedName ResolveDosName(std::string_view dos_name, const StartFolder& start);

class DosFile {
 public:
  using Where = CallSite;

  // Opens an existing file for reading.
  static DosFile Open(std::string_view dos_name, Where where = Where::current());
  // The running program's own executable: the file it was started from, even
  // when that path has since been replaced or removed.
  static DosFile OpenOwnExecutable(Where where = Where::current());
  // An open that reports its error code instead of stopping the program.
  static std::optional<DosFile> TryOpen(std::string_view dos_name, int* error);

  DosFile(DosFile&& other) noexcept = default;
  DosFile& operator=(DosFile&& other) noexcept = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // The size the file had when it was opened.
  std::uint32_t Size(Where where = Where::current());
  void Seek(std::uint32_t position, Where where = Where::current());
  // Reads up to `count` bytes; gives the number read (0 at the end).
  std::size_t Read(void* buffer, std::size_t count, Where where = Where::current());
  // Reads exactly `count` bytes; a short read is run-time error 100.
  void ReadExact(void* buffer, std::size_t count, Where where = Where::current());
  // Reads exactly `count` bytes; false when the file gave fewer or failed.
  bool TryReadExact(void* buffer, std::size_t count);
  void Close() { fd_.Reset(); }

  const std::string& dos_name() const { return dos_name_; }

 private:
  DosFile(HostFd fd, std::uint64_t size, std::string dos_name);
  [[noreturn]] void Fail(int code, const std::string& what, Where where) const;
  // As Read; false instead of a run-time error when the host fails.
  bool ReadSome(void* buffer, std::size_t count, std::size_t* done);

  HostFd fd_;
  std::uint32_t size_ = 0;
  std::uint32_t position_ = 0;
  std::size_t unpolled_ = 0;  // bytes read since the host last had its chance
  std::string dos_name_;
};

}  // namespace platform
