#include "host/core/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteHeader(std::FILE* file, int rate, int channels, std::uint64_t samples) {
  std::uint32_t data_bytes =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(samples * 2, 0xFFFFFFFFull - 36));
  std::uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                        ' ', 0,   0,   0,   0, 0, 0,   0,   0,   0,   0,   0,   0,   0,   0,
                        0,   0,   0,   0,   0, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
  PutLe(h + 4, 36 + data_bytes, 4);
  PutLe(h + 16, 16, 4);  // fmt chunk size
  PutLe(h + 20, 1, 2);   // PCM
  PutLe(h + 22, static_cast<std::uint32_t>(channels), 2);
  PutLe(h + 24, static_cast<std::uint32_t>(rate), 4);
  PutLe(h + 28, static_cast<std::uint32_t>(rate * channels * 2), 4);
  PutLe(h + 32, static_cast<std::uint32_t>(channels * 2), 2);
  PutLe(h + 34, 16, 2);  // bits per sample
  PutLe(h + 40, data_bytes, 4);
  std::fseek(file, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, file);
}

}  // namespace

bool WavWriter::Open(const std::filesystem::path& path, int sample_rate, int channels,
                     std::string* error) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    *error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  sample_rate_ = sample_rate;
  channels_ = channels;
  samples_ = 0;
  WriteHeader(file_, sample_rate_, channels_, 0);
  return true;
}

void WavWriter::Append(const std::int16_t* samples, std::size_t count) {
  if (!file_ || count == 0) return;
  std::uint8_t buffer[4096];
  std::size_t done = 0;
  while (done < count) {
    std::size_t n = std::min<std::size_t>(count - done, sizeof buffer / 2);
    for (std::size_t i = 0; i < n; ++i)
      PutLe(buffer + 2 * i, static_cast<std::uint16_t>(samples[done + i]), 2);
    std::fwrite(buffer, 2, n, file_);
    done += n;
  }
  samples_ += count;
}

void WavWriter::Close() {
  if (!file_) return;
  WriteHeader(file_, sample_rate_, channels_, samples_);
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace host
