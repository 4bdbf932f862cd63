#pragma once
// DOS files: names like ".\res2\kormalin.ini" relative to the start
// directory, matched without regard to letter case component by component.
// A name that would leave the start directory (absolute, a drive, a ".."
// component) is refused as "path not found", anything but a plain file (a
// directory, a pipe, a device) as "access denied". Every failure of an
// operation is a run-time error at the caller's site, except for TryOpen.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include "platform/call_site.h"

namespace platform {

struct ResolvedName {
  int error = 0;                    // 0, or the DOS error code
  std::filesystem::path host_path;  // set when error is 0
  bool case_differs = false;        // some component matched only without regard to case
};

// Maps a DOS name to the host's file system below the start directory.
ResolvedName ResolveDosName(std::string_view dos_name);
ResolvedName ResolveDosName(std::string_view dos_name, const std::filesystem::path& start_dir);

class DosFile {
 public:
  using Where = CallSite;

  // Opens an existing file for reading.
  static DosFile Open(std::string_view dos_name, Where where = Where::current());
  // The running program's own executable.
  static DosFile OpenOwnExecutable(Where where = Where::current());
  // An open that reports its error code instead of stopping the program.
  static std::optional<DosFile> TryOpen(std::string_view dos_name, int* error);

  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();

  std::uint32_t Size(Where where = Where::current());
  void Seek(std::uint32_t position, Where where = Where::current());
  std::uint32_t Position() const { return position_; }
  // Reads up to `count` bytes; gives the number read (0 at the end).
  std::size_t Read(void* buffer, std::size_t count, Where where = Where::current());
  // Reads exactly `count` bytes; a short read is run-time error 100.
  void ReadExact(void* buffer, std::size_t count, Where where = Where::current());
  void Close();

  const std::string& dos_name() const { return dos_name_; }

 private:
  DosFile(int fd, std::string dos_name, std::filesystem::path host_path);
  [[noreturn]] void Fail(int code, const std::string& what, Where where) const;

  int fd_ = -1;
  std::uint32_t position_ = 0;
  std::string dos_name_;
  std::filesystem::path host_path_;
};

}  // namespace platform
