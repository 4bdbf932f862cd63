// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/wav_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/core/output_file.h"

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

bool WavWriter::Open(const std::filesystem::path& path, int sample_rate, int channels,
                     std::string* error) {
  Close();
  error_.clear();
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    *error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  regular_file_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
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
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (regular_file_ && ::unlink(path_.c_str()) == 0) error_ += " (the partial file is removed)";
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
