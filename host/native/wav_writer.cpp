// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/wav_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/core/end_signals.h"
#include "host/native/output_file.h"
#include "host/native/output_guard.h"

namespace host {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The header for `data_bytes` of samples. Until the end is known it says
// 0xFFFFFFFF, as for a stream, so that a file cut off by a crash still plays
// to its end.
void MakeHeader(std::uint8_t (&h)[44], int rate, int channels, std::uint32_t data_bytes,
                bool known) {
  std::memcpy(h, "RIFF\0\0\0\0WAVEfmt ", 16);
  PutLe(h + 4, known ? 36 + data_bytes : 0xFFFFFFFFu, 4);
  PutLe(h + 16, 16, 4);  // fmt chunk size
  PutLe(h + 20, 1, 2);   // PCM
  PutLe(h + 22, static_cast<std::uint32_t>(channels), 2);
  PutLe(h + 24, static_cast<std::uint32_t>(rate), 4);
  PutLe(h + 28, static_cast<std::uint32_t>(rate * channels * 2), 4);
  PutLe(h + 32, static_cast<std::uint32_t>(channels * 2), 2);
  PutLe(h + 34, 16, 2);  // bits per sample
  std::memcpy(h + 36, "data", 4);
  PutLe(h + 40, known ? data_bytes : 0xFFFFFFFFu, 4);
}

}  // namespace

// Opens the output for writing, as OutputRules says; -1 with the reason
// (nothing said when an end signal came while it waited for a reader).
int WavWriter::OpenFile(const std::filesystem::path& path, const OutputRules& rules,
                        std::string* error) {
  const std::string shown = path.string();
  // Without blocking: a named pipe with no reader gives ENXIO at once, and
  // the open is tried again until a reader comes or an end signal does.
  const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | (rules.follow_link ? 0 : O_NOFOLLOW);
  int fd = -1;
  for (int removed = 0; removed < 100;) {
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST) break;
    fd = ::open(path.c_str(), flags);
    if (fd >= 0) break;
    if (errno == ENXIO) {
      pollfd wake{SignalWakeFd(), POLLIN, 0};
      ::poll(&wake, wake.fd >= 0 ? 1 : 0, 50);
      if (PendingEndSignal() != 0) {
        error->clear();
        return -1;
      }
      continue;
    }
    // A link the user named that leads to no file yet: its file is made.
    if (errno == ENOENT && rules.follow_link) {
      fd = ::open(path.c_str(), flags | O_CREAT, 0666);
      break;
    }
    if (errno != ENOENT) break;
    ++removed;  // removed between the two opens: made anew
  }
  if (fd < 0) {
    if (errno == ELOOP) {
      refused_ = true;
      *error = "refusing to write " + shown +
               ": it became a symbolic link after it was checked; nothing written";
    } else {
      *error = "cannot write " + shown + ": " + std::strerror(errno);
    }
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string over = OpenedOverInput(fd, path, rules.inputs);
  if (!over.empty()) {
    ::close(fd);
    refused_ = true;
    *error = over + "; nothing written";
    return -1;
  }
  return fd;
}

bool WavWriter::Open(const std::filesystem::path& path, int sample_rate, int channels,
                     std::string* error, const OutputRules& rules) {
  Close();
  error_.clear();
  refused_ = false;
  path_ = path;
  fd_ = OpenFile(path, rules, error);
  if (fd_ < 0) return false;
  struct stat st {};
  regular_file_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  // Emptied only now that it is known to be no input.
  if (regular_file_ && ::ftruncate(fd_, 0) != 0) {
    Fail(errno);
    *error = error_;
    return false;
  }
  sample_rate_ = sample_rate;
  channels_ = channels;
  samples_ = 0;
  buffer_.clear();
  buffer_.reserve(kBufferBytes);
  std::uint8_t header[44];
  MakeHeader(header, sample_rate_, channels_, 0, false);
  if (!WriteAll(fd_, header, sizeof header)) {
    Fail(errno);
    *error = error_;
    return false;
  }
  return true;
}

void WavWriter::Append(const std::int16_t* samples, std::size_t count) {
  if (fd_ < 0) return;
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    buffer_.push_back(static_cast<std::uint8_t>(v));
    buffer_.push_back(static_cast<std::uint8_t>(v >> 8));
    if (buffer_.size() >= kBufferBytes && !WriteBuffered()) return;
  }
  samples_ += count;
}

bool WavWriter::WriteBuffered() {
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) {
    Fail(errno);
    return false;
  }
  buffer_.clear();
  return true;
}

void WavWriter::Fail(int reason) {
  error_ = "cannot write " + path_.string() + ": " + std::strerror(reason);
  if (fd_ < 0) return;
  // The partial file is removed by its name only while the name is still
  // that file; through a link (or one swapped in) the file is emptied and
  // the link left as it is.
  struct stat named {};
  const bool same = ::lstat(path_.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
                    named.st_dev == device_ && named.st_ino == inode_;
  if (regular_file_ && same && ::unlink(path_.c_str()) == 0) {
    error_ += " (the partial file is removed)";
  } else if (regular_file_ && ::ftruncate(fd_, 0) == 0) {
    error_ += " (the partial file it names is left empty)";
  } else if (regular_file_) {
    error_ += " (the partial file is left)";
  }
  ::close(fd_);
  fd_ = -1;
}

bool WavWriter::Close() {
  if (fd_ < 0) return error_.empty();
  if (!WriteBuffered()) return false;
  const std::uint64_t data = std::min<std::uint64_t>(samples_ * 2, 0xFFFFFFFFull - 36);
  std::uint8_t header[44];
  MakeHeader(header, sample_rate_, channels_, static_cast<std::uint32_t>(data), true);
  // A pipe or a device cannot go back to the header: what it got says
  // "to the end of the stream".
  if (::lseek(fd_, 0, SEEK_SET) == 0 && !WriteAll(fd_, header, sizeof header)) {
    Fail(errno);
    return false;
  }
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed) Fail(errno);
  return closed;
}

}  // namespace host
