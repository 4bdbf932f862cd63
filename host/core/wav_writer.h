#pragma once
// A WAV file of 16-bit PCM, written as the samples come; the header's sizes
// are filled in on Close.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace host {

class WavWriter {
 public:
  ~WavWriter() { Close(); }
  bool Open(const std::filesystem::path& path, int sample_rate, int channels, std::string* error);
  void Append(const std::int16_t* samples, std::size_t count);
  void Close();
  bool is_open() const { return file_ != nullptr; }
  std::uint64_t samples_written() const { return samples_; }

 private:
  std::FILE* file_ = nullptr;
  int sample_rate_ = 0;
  int channels_ = 1;
  std::uint64_t samples_ = 0;
};

}  // namespace host
