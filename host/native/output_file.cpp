// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteNewFile(const std::filesystem::path& path, const void* data, std::size_t size,
                  std::string* error) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, data, size);
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (written && closed) return true;
  *error = "cannot write " + path.string() + ": " + std::strerror(written ? errno : write_errno);
  ::unlink(path.c_str());
  return false;
}

bool CanMakeFilesIn(const std::filesystem::path& dir, std::string* error) {
  // access() also says EROFS for a read-only file system, to root as well.
  if (::access(dir.c_str(), W_OK | X_OK) == 0) return true;
  *error = "cannot write in " + dir.string() + ": " + std::strerror(errno);
  return false;
}

namespace {
int first_stdout_errno = 0;
}  // namespace

void WriteStandardOutput(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && first_stdout_errno == 0) {
    first_stdout_errno = errno;
  }
}

bool CloseStandardOutput(std::string* error) {
  // A write that failed earlier left its bytes in the buffer: the flush
  // tries them again, and says why they cannot go.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  int why = errno;
  const bool failed = std::ferror(stdout) != 0;
  // Closed, not only flushed: a file system may report a failed write only
  // at the close.
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  if (why == 0) why = errno;
  if (first_stdout_errno != 0) why = first_stdout_errno;
  if (flushed && !failed && closed) return true;
  *error =
      std::string("cannot write standard output: ") + (why ? std::strerror(why) : "write error");
  return false;
}

void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number: fd itself.
    const int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) ::close(null_fd);
  }
}

}  // namespace host
