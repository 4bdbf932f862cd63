// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files read line by line: a line ends at CR, an LF right after the CR
// belongs to the line end, a lone LF is a byte of the line, byte 1Ah ends the
// file as its physical end does. Reading a line into a field of width N keeps
// its first N bytes and skips the rest; reading at the end gives an empty
// line and is no error.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>
#include "platform/call_site.h"

#include "platform/dos_file.h"
#include "platform/short_string.h"

namespace platform {

class TextFile {
 public:
  using Where = CallSite;

  static TextFile Open(std::string_view dos_name, Where where = Where::current());

  bool Eof(Where where = Where::current());
  // Reads the next line into `out` (at most `width` bytes kept); gives its length.
  std::size_t ReadLine(char* out, std::size_t width, Where where = Where::current());

  template <std::size_t N>
  void ReadLine(ShortString<N>& into, Where where = Where::current()) {
    char buffer[N];
    std::size_t n = ReadLine(buffer, N, where);
    into.assign(std::string_view(buffer, n));
  }

  void Close() { file_.Close(); }

 private:
  explicit TextFile(DosFile file) : file_(std::move(file)) {}
  int Peek(Where where);  // next byte, or -1 at the end (1Ah counts as the end)
  void Advance() { ++next_; }

  DosFile file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t next_ = 0;
  bool physical_end_ = false;
};

}  // namespace platform
