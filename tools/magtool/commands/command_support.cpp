// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/commands/command_support.h"

#include <unistd.h>

#include <cstdio>

#include "platform/printable_text.h"

namespace magtool {

void Note(const std::string& line) {
  // Messages name files and quote lines from the data: their control bytes
  // are printed escaped, line by line.
  std::fprintf(stderr, "magtool: %s\n", platform::PrintableLines(line).c_str());
}

void Emit(const std::string& path, std::string_view bytes, const std::vector<fs::path>& inputs) {
  if (path == "-") {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (std::fflush(stdout) != 0) throw Error("cannot write standard output");
    return;
  }
  WriteFileAtomic(path, bytes, inputs);
}

std::string AsString(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::function<void(double)> SecondsProgress(double total, const std::string& what) {
  if (!::isatty(STDERR_FILENO)) return {};
  return [total, what](double done) {
    std::fprintf(stderr, "\rmagtool: %s %3.0f%%", what.c_str(), 100.0 * done / total);
    if (done >= total) std::fputc('\n', stderr);
  };
}

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace magtool
