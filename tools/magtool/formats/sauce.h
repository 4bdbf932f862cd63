// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SAUCE record that ends an ANSI art file: an end-of-file byte (1Ah) and
// 128 bytes that tell other text-art tools the title, the author, the size
// (80 columns, 25 rows) and how the screen was shown (the VGA's 8x16 font in
// 9-dot cells, stretched to a 4:3 monitor, attribute bit 7 blinking).
#include <string>

namespace magtool {

struct SauceInfo {
  std::string title;   // code page 437, at most 35 characters
  std::string author;  // code page 437, at most 20 characters
  std::string group;   // code page 437, at most 20 characters
  std::string date;    // CCYYMMDD
};

inline constexpr std::size_t kSauceTitleLength = 35;
inline constexpr std::size_t kSauceNameLength = 20;
inline constexpr std::size_t kSauceRecordBytes = 128;

// The end-of-file byte and the record, for a file of `data_bytes` bytes
// before them. Longer fields are cut to their size.
std::string SauceTrailer(const SauceInfo& info, std::size_t data_bytes);

// Today as CCYYMMDD (the moment of SOURCE_DATE_EPOCH when that is set, so
// that a build can be made again byte for byte).
std::string SauceDate();

}  // namespace magtool
