// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define KORMALINTA_HAVE_OPENAT2 1
#endif
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <vector>

#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/run_error.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Reads go to the host in steps of at most this many bytes; after as many
// bytes the host has its chance to end the program.
constexpr std::size_t kReadStepBytes = 32 * 1024;
// As many links as the host itself follows in one name.
constexpr int kMaxLinks = 40;

int OpenErrorCode(int host_errno, int otherwise) {
  if (host_errno == EMFILE || host_errno == ENFILE) return kErrorTooManyFiles;
  return otherwise;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// `path` below the start folder as the *at calls take it ("." for the top).
const char* AtPath(const fs::path& path) {
  return path.empty() ? "." : path.c_str();
}

// The entry of directory `dir` (below the start folder `start`) called
// `name`, not following a link: the exact name if it exists, otherwise the
// first (in name order) that matches without regard to case. Fills `info`;
// gives 0 or an errno.
int FindEntry(int start, const fs::path& dir, const std::string& name, std::string* found,
              struct stat* info, bool* case_differs) {
  if (::fstatat(start, (dir / name).c_str(), info, AT_SYMLINK_NOFOLLOW) == 0) {
    *found = name;
    return 0;
  }
  if (errno != ENOENT) return errno;
  const int dir_fd = ::openat(start, AtPath(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return errno;
  DIR* entries = ::fdopendir(dir_fd);
  if (entries == nullptr) {
    const int error = errno;
    ::close(dir_fd);
    return error;
  }
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(entries)) {
    std::string_view entry_name = entry->d_name;
    if (SameIgnoringCase(entry_name, name) && (!best || entry_name < *best)) best = entry_name;
  }
  ::closedir(entries);
  if (!best) return ENOENT;
  if (::fstatat(start, (dir / *best).c_str(), info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  *found = *best;
  *case_differs = true;
  return 0;
}

// Opens for reading a path that has no symbolic link in it (walked so), and
// refuses one that has come to have one since (ELOOP): where the kernel can,
// for every component, otherwise for the last. Without blocking, so that a
// named pipe cannot hold the open; O_NONBLOCK means nothing to a plain file.
int OpenWithoutLinks(int start, const fs::path& path) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
#ifdef KORMALINTA_HAVE_OPENAT2
  open_how how{};
  how.flags = kFlags;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
  long fd = ::syscall(SYS_openat2, start, path.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG)) {
    return static_cast<int>(fd);
  }
#endif
  return ::openat(start, path.c_str(), kFlags);
}

std::vector<std::string> Split(std::string_view text, bool dos) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || (dos && text[i] == '\\')) {
      parts.emplace_back(text.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  return parts;
}

// One component still to walk; `part` is the component of the DOS name it
// comes from (a link's target takes the place of the link).
struct Step {
  std::string name;
  std::size_t part;
};

ResolvedName Refuse(ResolvedName& result, int error, bool link_leaves = false) {
  result.error = error;
  result.link_leaves = link_leaves;
  result.file.Reset();
  return std::move(result);
}

// The DOS name's components as the steps to walk: 0, or the error for an
// absolute name, a drive or a device, an empty component, "..", or a "."
// as the last.
int StepsOfDosName(std::string_view dos_name, std::deque<Step>& steps) {
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  if (dos_name.empty() || is_separator(dos_name.front()) ||
      dos_name.find(':') != std::string_view::npos) {
    return kErrorPathNotFound;  // absolute, a drive or a device
  }
  std::vector<std::string> parts = Split(dos_name, true);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    bool last = k + 1 == parts.size();
    if (part == "." && !last) continue;
    if (part.empty() || part == ".." || part == ".") return kErrorPathNotFound;
    steps.push_back({part, k});
  }
  return 0;
}

// The link's target in the link's place, as the next steps of the walk: 0,
// or the error (with `leaves` set for an absolute target).
int FollowLink(int start, const fs::path& link, std::size_t part, std::deque<Step>& steps,
               bool& leaves) {
  std::string target(PATH_MAX, '\0');
  ssize_t n = ::readlinkat(start, link.c_str(), target.data(), target.size());
  if (n <= 0) return kErrorPathNotFound;
  target.resize(static_cast<std::size_t>(n));
  if (target.front() == '/') {
    leaves = true;
    return kErrorPathNotFound;
  }
  std::vector<std::string> target_parts = Split(target, false);
  for (auto it = target_parts.rbegin(); it != target_parts.rend(); ++it) {
    steps.push_front({*it, part});
  }
  return 0;
}

// The walk's last component, opened into `result`: 0, or the error.
int OpenFound(const StartFolder& start, const fs::path& path, ResolvedName& result) {
  int fd = OpenWithoutLinks(start.fd(), path);
  if (fd < 0) {
    int code = errno == ENOENT  ? kErrorFileNotFound
               : errno == ELOOP ? kErrorPathNotFound  // a link in it since
                                : kErrorAccessDenied;
    return OpenErrorCode(errno, code);
  }
  result.file.Reset(fd);
  // Anything but a plain file (a pipe, a device) is refused as DOS refuses
  // a directory.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return kErrorAccessDenied;
  result.size = static_cast<std::uint64_t>(info.st_size);
  result.host_path = start.path() / path;
  return 0;
}

}  // namespace

HostFd& HostFd::operator=(HostFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int HostFd::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void HostFd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

StartFolder::StartFolder(const fs::path& dir)
    : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_(dir) {
  if (fd_.get() < 0) open_errno_ = errno;
}

namespace {
// The machine's start folder, held from the boot.
std::optional<StartFolder> held_start;
}  // namespace

void HoldStartFolder(const fs::path& dir) {
  held_start.reset();  // its descriptor free before the next is opened
  held_start.emplace(dir);
}

ResolvedName ResolveDosName(std::string_view dos_name) {
  if (!held_start || held_start->path() != Config().start_directory) {
    HoldStartFolder(Config().start_directory);
  }
  return ResolveDosName(dos_name, *held_start);
}

ResolvedName ResolveDosName(std::string_view dos_name, const fs::path& start_dir) {
  return ResolveDosName(dos_name, StartFolder(start_dir));
}

ResolvedName ResolveDosName(std::string_view dos_name, const StartFolder& start) {
  ResolvedName result;
  std::deque<Step> steps;
  if (int error = StepsOfDosName(dos_name, steps); error != 0) return Refuse(result, error);
  if (start.fd() < 0) {
    return Refuse(result, OpenErrorCode(start.open_errno(), kErrorPathNotFound));
  }

  // The directory nothing may leave (the start directory until the name's
  // first directory is reached, then that one) as a path below the start
  // folder with no link in it, and the names walked below it. No descriptor
  // is held but the start folder's and the file's.
  fs::path root;
  std::vector<std::string> below;
  auto here = [&] {
    fs::path path = root;
    for (const std::string& name : below) path /= name;
    return path;
  };
  bool rooted = false;
  int links = 0;
  while (!steps.empty()) {
    Step step = std::move(steps.front());
    steps.pop_front();
    if (step.name.empty() || step.name == ".") continue;  // only in a link's target
    if (step.name == "..") {
      if (below.empty()) return Refuse(result, kErrorPathNotFound, true);
      below.pop_back();
      continue;
    }
    const bool last = steps.empty();
    const fs::path dir = here();
    std::string found;
    struct stat info {};
    int error = FindEntry(start.fd(), dir, step.name, &found, &info, &result.case_differs);
    if (error != 0) {
      int code = last && error == ENOENT ? kErrorFileNotFound : kErrorPathNotFound;
      return Refuse(result, OpenErrorCode(error, code));
    }
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMaxLinks) return Refuse(result, kErrorPathNotFound);
      bool leaves = false;
      if (int error = FollowLink(start.fd(), dir / found, step.part, steps, leaves); error != 0) {
        return Refuse(result, error, leaves);
      }
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      if (last) return Refuse(result, kErrorAccessDenied);
      below.push_back(found);
      // The name's first directory, reached (through its links, if any):
      // from here on nothing may leave it.
      if (!rooted && steps.front().part != step.part) {
        rooted = true;
        root = here();
        below.clear();
      }
      continue;
    }
    if (!last) return Refuse(result, kErrorPathNotFound);
    if (int error = OpenFound(start, dir / found, result); error != 0) return Refuse(result, error);
  }
  // A walk that ends on a folder (a link's target ending in "." or ".."):
  // refused as DOS refuses a directory.
  if (result.file.get() < 0) return Refuse(result, kErrorAccessDenied);
  return result;
}
DosFile::DosFile(HostFd fd, std::uint64_t size, std::string dos_name)
    : fd_(std::move(fd)),
      size_(static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFF))),
      dos_name_(std::move(dos_name)) {}

std::optional<DosFile> DosFile::TryOpen(std::string_view dos_name, int* error) {
  ResolvedName resolved = ResolveDosName(dos_name);
  *error = resolved.error;
  if (resolved.error != 0) return std::nullopt;
  return DosFile(std::move(resolved.file), resolved.size, std::string(dos_name));
}

DosFile DosFile::Open(std::string_view dos_name, Where where) {
  int error = 0;
  std::optional<DosFile> file = TryOpen(dos_name, &error);
  if (!file) {
    std::string looked = (Config().start_directory / "").string();
    RunError(error,
             "cannot open " + std::string(dos_name) + ": " + DosErrorText(error) + " (looked in " +
                 looked + ")",
             where);
  }
  return std::move(*file);
}

DosFile DosFile::OpenOwnExecutable(Where where) {
  // A program file named by the configuration is opened by its name; the
  // running program's own through /proc/self/exe, which is the file it was
  // started from even when its path now names another file or none. (A
  // descriptor kept from the start would do as well, but would take one of
  // the few a low descriptor limit leaves for the whole run.)
  const fs::path& named = Config().executable;
  HostFd fd(::open(named.empty() ? "/proc/self/exe" : named.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
    int code = OpenErrorCode(errno, errno == ENOENT ? kErrorFileNotFound : kErrorAccessDenied);
    RunError(code,
             "cannot open the program's own file " + OwnExecutablePath().string() + ": " +
                 DosErrorText(code),
             where);
  }
  return DosFile(std::move(fd), static_cast<std::uint64_t>(info.st_size),
                 OwnExecutablePath().string());
}

void DosFile::Fail(int code, const std::string& what, Where where) const {
  RunError(code, dos_name_ + ": " + what, where);
}

std::uint32_t DosFile::Size(Where where) {
  if (fd_.get() < 0) Fail(kErrorDiskRead, "cannot tell its size", where);
  return size_;
}

void DosFile::Seek(std::uint32_t position, Where where) {
  if (fd_.get() < 0)
    Fail(kErrorDiskRead, "cannot move to position " + std::to_string(position), where);
  position_ = position;
}

bool DosFile::ReadSome(void* buffer, std::size_t count, std::size_t* done) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  *done = 0;
  if (fd_.get() < 0) return false;
  // Never past the size at the open: a file that grows meanwhile ends there.
  std::size_t left = position_ >= size_ ? 0 : size_ - position_;
  count = std::min(count, left);
  while (*done < count) {
    // Every 64 KB read from the file, whatever the calls, the host may end
    // the program; the small files of an issue never get that far.
    if (unpolled_ >= kReadStepBytes) {
      Host().Busy();
      unpolled_ = 0;
    }
    std::size_t step = std::min(count - *done, kReadStepBytes);
    ssize_t n = ::pread(fd_.get(), out + *done, step, static_cast<off_t>(position_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *done += static_cast<std::size_t>(n);
    position_ += static_cast<std::uint32_t>(n);
    unpolled_ += static_cast<std::size_t>(n);
  }
  return true;
}

std::size_t DosFile::Read(void* buffer, std::size_t count, Where where) {
  std::size_t done = 0;
  if (!ReadSome(buffer, count, &done)) Fail(kErrorDiskRead, "read failed", where);
  return done;
}

void DosFile::ReadExact(void* buffer, std::size_t count, Where where) {
  std::uint32_t at = position_;
  std::size_t got = Read(buffer, count, where);
  if (got != count) {
    Fail(kErrorDiskRead,
         "wanted " + std::to_string(count) + " bytes at position " + std::to_string(at) +
             ", the file gave " + std::to_string(got),
         where);
  }
}

bool DosFile::TryReadExact(void* buffer, std::size_t count) {
  std::size_t done = 0;
  return ReadSome(buffer, count, &done) && done == count;
}

}  // namespace platform
