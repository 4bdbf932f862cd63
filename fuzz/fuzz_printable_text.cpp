// SPDX-License-Identifier: GPL-3.0-or-later
// The text made printable for a terminal (platform/printable_text.h): what
// comes out is UTF-8 with no control character (C0, DEL, C1), newlines kept
// by PrintableLines only, and text that had none comes out as it went in.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/printable_text.h"

namespace {

// Whether `text` is UTF-8 with no control character but the newline when
// `newline` says so; false for any byte sequence that is not UTF-8.
bool Clean(std::string_view text, bool newline) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC2 ? 2
                                        : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
    char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = cp << 6 | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if ((cp < 0x20 && !(newline && cp == '\n')) || (cp >= 0x7F && cp <= 0x9F)) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string one = platform::PrintableText(text);
  const std::string lines = platform::PrintableLines(text);
  if (!Clean(one, false) || !Clean(lines, true)) std::abort();
  if (Clean(text, false) && one != text) std::abort();
  if (Clean(text, true) && lines != text) std::abort();
  return 0;
}
