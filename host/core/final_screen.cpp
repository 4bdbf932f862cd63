// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/final_screen.h"

#include "platform/cp437.h"

namespace host {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string FinalScreenText(const platform::VgaState& vga, const AppendCharacter& append) {
  if (vga.mode == platform::kModeGraphics) return {};
  std::string text;
  std::size_t kept = 0;  // length of text up to the last non-empty row
  for (int row = 1; row <= platform::kTextRows; ++row) {
    int last = 0;  // last column that is not blank
    for (int col = 1; col <= platform::kTextColumns; ++col) {
      std::uint8_t c = vga.text[platform::TextCellOffset(col, row)];
      if (c != ' ' && c != 0 && c != 0xFF) last = col;
    }
    for (int col = 1; col <= last; ++col) {
      std::uint8_t c = vga.text[platform::TextCellOffset(col, row)];
      append(text, c == 0 ? U' ' : platform::Cp437ToUnicode(c));
    }
    if (last > 0) kept = text.size() + 1;
    text.push_back('\n');
  }
  text.resize(kept);
  return text;
}

}  // namespace host
