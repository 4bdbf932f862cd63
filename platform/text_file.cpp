// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_file.h"

namespace platform {

namespace {
constexpr std::size_t kTextBufferBytes = 4096;
constexpr int kCtrlZ = 0x1A;
}  // namespace

TextFile TextFile::Open(std::string_view dos_name, Where where) {
  return TextFile(DosFile::Open(dos_name, where));
}

int TextFile::Peek(Where where) {
  if (next_ >= buffer_.size()) {
    if (physical_end_) return -1;
    buffer_.resize(kTextBufferBytes);
    std::size_t n = file_.Read(buffer_.data(), buffer_.size(), where);
    buffer_.resize(n);
    next_ = 0;
    if (n == 0) {
      physical_end_ = true;
      return -1;
    }
  }
  int byte = buffer_[next_];
  return byte == kCtrlZ ? -1 : byte;
}

bool TextFile::Eof(Where where) {
  return Peek(where) < 0;
}

std::size_t TextFile::ReadLine(char* out, std::size_t width, Where where) {
  std::size_t kept = 0;
  for (int byte = Peek(where); byte >= 0 && byte != '\r'; byte = Peek(where)) {
    if (kept < width) out[kept++] = static_cast<char>(byte);
    Advance();
  }
  if (Peek(where) == '\r') {
    Advance();
    if (Peek(where) == '\n') Advance();
  }
  return kept;
}

}  // namespace platform
