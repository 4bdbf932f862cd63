// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/formats/sauce.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace magtool {

namespace {

constexpr std::uint8_t kDataTypeCharacter = 1;
constexpr std::uint8_t kFileTypeAnsi = 1;
constexpr std::uint16_t kColumns = 80;
constexpr std::uint16_t kRows = 25;
// ANSiFlags: bit 0 clear (bit 7 of an attribute blinks), letter spacing
// 10b (9-dot cells), aspect ratio 01b (stretched to a 4:3 monitor).
constexpr std::uint8_t kAnsiFlags = (2 << 1) | (1 << 3);
constexpr char kFontName[] = "IBM VGA";  // code page 437, 8x16

void PutText(std::string& out, const std::string& text, std::size_t size, char pad) {
  std::string field = text.substr(0, size);
  field.resize(size, pad);
  out += field;
}

void PutNumber(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string SauceTrailer(const SauceInfo& info, std::size_t data_bytes) {
  std::string out = "\x1A";
  out += "SAUCE00";
  PutText(out, info.title, kSauceTitleLength, ' ');
  PutText(out, info.author, kSauceNameLength, ' ');
  PutText(out, info.group, kSauceNameLength, ' ');
  PutText(out, info.date, 8, ' ');
  PutNumber(out, static_cast<std::uint32_t>(data_bytes), 4);
  PutNumber(out, kDataTypeCharacter, 1);
  PutNumber(out, kFileTypeAnsi, 1);
  PutNumber(out, kColumns, 2);  // TInfo1: width in characters
  PutNumber(out, kRows, 2);     // TInfo2: lines
  PutNumber(out, 0, 2);         // TInfo3, TInfo4: not used for ANSI
  PutNumber(out, 0, 2);
  PutNumber(out, 0, 1);  // no comment lines
  PutNumber(out, kAnsiFlags, 1);
  PutText(out, kFontName, 22, '\0');  // TInfoS
  return out;
}

std::string SauceDate() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  }
  std::tm parts{};
  gmtime_r(&now, &parts);
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &parts);
  return date;
}

}  // namespace magtool
