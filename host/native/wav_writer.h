// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A WAV file of 16-bit PCM, written as the samples come; the header's sizes
// are filled in on Close. A write that fails ends the file: it is removed
// (when it is a file of its own, not a device), and Close reports why.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

// What an output may be opened as. The file is opened without truncating
// it, then checked as the file it is (device and inode) against `inputs`,
// and only then emptied. A link is followed only when `follow_link` says the
// user named one (it was a link when the options were checked); a link
// swapped in since is refused.
struct OutputRules {
  std::vector<std::filesystem::path> inputs;
  bool follow_link = false;
};

class WavWriter {
 public:
  ~WavWriter() { Close(); }
  // Makes the file and writes its header through: false with a reason when
  // that fails (a full device, a read-only folder), when the file opened is
  // an input or a link swapped in (refused() is then true), or when an end
  // signal came while the open waited for a reader of a named pipe (the
  // signal stays pending, error empty).
  bool Open(const std::filesystem::path& path, int sample_rate, int channels, std::string* error,
            const OutputRules& rules = {});
  bool refused() const { return refused_; }
  void Append(const std::int16_t* samples, std::size_t count);
  // Writes the rest and the header's sizes. False when any write failed,
  // with the reason in error().
  bool Close();
  bool is_open() const { return fd_ >= 0; }
  std::uint64_t samples_written() const { return samples_; }
  // "cannot write PATH: REASON (the partial file is removed)", or what else
  // became of it; empty while every write went through.
  const std::string& error() const { return error_; }

 private:
  int OpenFile(const std::filesystem::path& path, const OutputRules& rules, std::string* error);
  bool WriteBuffered();
  void Fail(int reason);

  std::filesystem::path path_;
  int fd_ = -1;
  bool regular_file_ = false;
  bool refused_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int sample_rate_ = 0;
  int channels_ = 1;
  std::uint64_t samples_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::string error_;
};

}  // namespace host
