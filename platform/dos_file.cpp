#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/run_error.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Reads go to the host in steps of at most this many bytes, the host's chance
// to end the program between two.
constexpr std::size_t kReadStepBytes = 64 * 1024;
// As many links as the host itself follows in one name.
constexpr int kMaxLinks = 40;

// The program's own file, opened before anything can replace it.
const int g_own_executable = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);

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

// The entry of directory `dir` called `name`, not following a link: the
// exact name if it exists, otherwise the first (in name order) that matches
// without regard to case. Fills `info`; gives 0 or an errno.
int FindEntry(int dir, const std::string& name, std::string* found, struct stat* info,
              bool* case_differs) {
  if (::fstatat(dir, name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0) {
    *found = name;
    return 0;
  }
  if (errno != ENOENT) return errno;
  int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return errno;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    int error = errno;
    ::close(listing);
    return error;
  }
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(entries)) {
    std::string_view entry_name = entry->d_name;
    if (SameIgnoringCase(entry_name, name) && (!best || entry_name < *best)) best = entry_name;
  }
  ::closedir(entries);
  if (!best) return ENOENT;
  if (::fstatat(dir, best->c_str(), info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  *found = *best;
  *case_differs = true;
  return 0;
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

ResolvedName ResolveDosName(std::string_view dos_name) {
  return ResolveDosName(dos_name, Config().start_directory);
}

ResolvedName ResolveDosName(std::string_view dos_name, const fs::path& start_dir) {
  ResolvedName result;
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  if (dos_name.empty() || is_separator(dos_name.front()) ||
      dos_name.find(':') != std::string_view::npos) {
    return Refuse(result, kErrorPathNotFound);  // absolute, a drive or a device
  }
  std::vector<std::string> parts = Split(dos_name, true);
  std::deque<Step> steps;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    bool last = k + 1 == parts.size();
    if (part == "." && !last) continue;
    if (part.empty() || part == ".." || part == ".") return Refuse(result, kErrorPathNotFound);
    steps.push_back({part, k});
  }

  // The directories walked, each open; the first is the one nothing may
  // leave: the start directory until the name's first directory is reached.
  std::vector<HostFd> dirs;
  dirs.emplace_back(::open(start_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirs.back().get() < 0) return Refuse(result, OpenErrorCode(errno, kErrorPathNotFound));
  std::vector<std::string> walked;  // the names below the start directory, as found
  bool rooted = false;
  int links = 0;
  while (!steps.empty()) {
    Step step = std::move(steps.front());
    steps.pop_front();
    if (step.name.empty() || step.name == ".") continue;  // only in a link's target
    if (step.name == "..") {
      if (dirs.size() == 1) return Refuse(result, kErrorPathNotFound, true);
      dirs.pop_back();
      walked.pop_back();
      continue;
    }
    const bool last = steps.empty();
    std::string found;
    struct stat info {};
    int error = FindEntry(dirs.back().get(), step.name, &found, &info, &result.case_differs);
    if (error != 0) {
      int code = last && error == ENOENT ? kErrorFileNotFound : kErrorPathNotFound;
      return Refuse(result, OpenErrorCode(error, code));
    }
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMaxLinks) return Refuse(result, kErrorPathNotFound);
      std::string target(PATH_MAX, '\0');
      ssize_t n = ::readlinkat(dirs.back().get(), found.c_str(), target.data(), target.size());
      if (n <= 0) return Refuse(result, kErrorPathNotFound);
      target.resize(static_cast<std::size_t>(n));
      if (target.front() == '/') return Refuse(result, kErrorPathNotFound, true);
      std::vector<std::string> target_parts = Split(target, false);
      for (auto it = target_parts.rbegin(); it != target_parts.rend(); ++it) {
        steps.push_front({*it, step.part});
      }
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      if (last) return Refuse(result, kErrorAccessDenied);
      int fd = ::openat(dirs.back().get(), found.c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return Refuse(result, OpenErrorCode(errno, kErrorPathNotFound));
      dirs.emplace_back(fd);
      walked.push_back(found);
      // The name's first directory, reached (through its links, if any):
      // from here on nothing may leave it.
      if (!rooted && steps.front().part != step.part) {
        rooted = true;
        dirs.erase(dirs.begin(), dirs.end() - 1);
      }
      continue;
    }
    if (!last) return Refuse(result, kErrorPathNotFound);
    // Without blocking, so that a named pipe cannot hold the open; anything
    // but a plain file (a pipe, a device) is refused as DOS refuses a
    // directory. O_NONBLOCK means nothing to a plain file.
    int fd =
        ::openat(dirs.back().get(), found.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      int code = errno == ENOENT  ? kErrorFileNotFound
                 : errno == ELOOP ? kErrorPathNotFound  // made a link meanwhile
                                  : kErrorAccessDenied;
      return Refuse(result, OpenErrorCode(errno, code));
    }
    result.file.Reset(fd);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      return Refuse(result, kErrorAccessDenied);
    }
    walked.push_back(found);
    result.size = static_cast<std::uint64_t>(info.st_size);
  }
  result.host_path = start_dir;
  for (const std::string& name : walked) result.host_path /= name;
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
  // running program's own through the descriptor taken at its start.
  const fs::path& named = Config().executable;
  HostFd fd(named.empty() ? ::fcntl(g_own_executable, F_DUPFD_CLOEXEC, 0)
                          : ::open(named.c_str(), O_RDONLY | O_CLOEXEC));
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
    Host().Busy();
    std::size_t step = std::min(count - *done, kReadStepBytes);
    ssize_t n = ::pread(fd_.get(), out + *done, step, static_cast<off_t>(position_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *done += static_cast<std::size_t>(n);
    position_ += static_cast<std::uint32_t>(n);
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
