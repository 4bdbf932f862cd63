#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/machine.h"
#include "platform/run_error.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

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

// The entry of `dir` called `name`: the exact name if it exists, otherwise the
// first (in name order) that matches without regard to case.
std::optional<fs::path> FindEntry(const fs::path& dir, std::string_view name, bool* case_differs) {
  std::error_code ec;
  fs::path exact = dir / std::string(name);
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  std::optional<std::string> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, name) && (!best || entry < *best)) best = entry;
  }
  if (!best) return std::nullopt;
  *case_differs = true;
  return dir / *best;
}

}  // namespace

ResolvedName ResolveDosName(std::string_view dos_name) {
  return ResolveDosName(dos_name, Config().start_directory);
}

ResolvedName ResolveDosName(std::string_view dos_name, const fs::path& start_dir) {
  ResolvedName result;
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  if (dos_name.empty() || is_separator(dos_name.front()) ||
      dos_name.find(':') != std::string_view::npos) {
    result.error = kErrorPathNotFound;  // absolute, a drive or a device
    return result;
  }
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= dos_name.size(); ++i) {
    if (i == dos_name.size() || is_separator(dos_name[i])) {
      parts.push_back(dos_name.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  fs::path here = start_dir;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    std::string_view part = parts[k];
    bool last = k + 1 == parts.size();
    if (part == "." && !last) continue;
    if (part.empty() || part == ".." || part == ".") {
      result.error = kErrorPathNotFound;
      return result;
    }
    auto entry = FindEntry(here, part, &result.case_differs);
    std::error_code ec;
    if (!entry) {
      result.error = last ? kErrorFileNotFound : kErrorPathNotFound;
      return result;
    }
    bool is_dir = fs::is_directory(*entry, ec);
    if (!last && !is_dir) {
      result.error = kErrorPathNotFound;
      return result;
    }
    if (last && is_dir) {
      result.error = kErrorAccessDenied;
      return result;
    }
    here = *entry;
  }
  result.host_path = here;
  return result;
}

DosFile::DosFile(int fd, std::string dos_name, fs::path host_path)
    : fd_(fd), dos_name_(std::move(dos_name)), host_path_(std::move(host_path)) {}

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(other.fd_),
      position_(other.position_),
      dos_name_(std::move(other.dos_name_)),
      host_path_(std::move(other.host_path_)) {
  other.fd_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    position_ = other.position_;
    dos_name_ = std::move(other.dos_name_);
    host_path_ = std::move(other.host_path_);
    other.fd_ = -1;
  }
  return *this;
}

DosFile::~DosFile() {
  Close();
}

void DosFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<DosFile> DosFile::TryOpen(std::string_view dos_name, int* error) {
  ResolvedName resolved = ResolveDosName(dos_name);
  if (resolved.error != 0) {
    *error = resolved.error;
    return std::nullopt;
  }
  // Without blocking, so that a named pipe cannot hold the open; anything but
  // a plain file (a pipe, a device such as /dev/zero that never ends) is
  // refused as DOS refuses a directory.
  int fd = ::open(resolved.host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = errno == ENOENT ? kErrorFileNotFound : kErrorAccessDenied;
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *error = kErrorAccessDenied;
    return std::nullopt;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *error = 0;
  return DosFile(fd, std::string(dos_name), resolved.host_path);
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
  fs::path path = OwnExecutablePath();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int code = errno == ENOENT ? kErrorFileNotFound : kErrorAccessDenied;
    RunError(code,
             "cannot open the program's own file " + path.string() + ": " + DosErrorText(code),
             where);
  }
  return DosFile(fd, path.string(), path);
}

void DosFile::Fail(int code, const std::string& what, Where where) const {
  RunError(code, dos_name_ + ": " + what, where);
}

std::uint32_t DosFile::Size(Where where) {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) Fail(kErrorDiskRead, "cannot tell its size", where);
  if (info.st_size > 0xFFFFFFFF) return 0xFFFFFFFF;
  return static_cast<std::uint32_t>(info.st_size);
}

void DosFile::Seek(std::uint32_t position, Where where) {
  if (fd_ < 0 || ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    Fail(kErrorDiskRead, "cannot move to position " + std::to_string(position), where);
  }
  position_ = position;
}

std::size_t DosFile::Read(void* buffer, std::size_t count, Where where) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = fd_ < 0 ? -1 : ::read(fd_, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(kErrorDiskRead, "read failed", where);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  position_ += static_cast<std::uint32_t>(done);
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

}  // namespace platform
