// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture table: picture files by name, or files appended to the
// program's own executable by the file packer, found by its trailer.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace vga {

inline constexpr int MaxResources = 25;
// The packer's trailer: 1 byte of its own, 25 positions of 4 bytes, then the
// trailer text as a short string (length byte 42 and the characters).
inline constexpr std::uint32_t TrailerBytes = 144;
inline constexpr std::string_view TrailerText = "(c) Asphyxia 1995 The Asphyxia File Packer";

struct PackedResources {
  std::array<platform::ShortString<25>, MaxResources + 1> ResourceName;  // 1..25, [0] unused
  std::int16_t ResourceCount;  // highest picture number LoadPicture accepts; set by the user
  bool ResourcesPacked;
  std::array<std::int32_t, MaxResources + 1> ResourceOffset;  // 1..25, [0] unused
};

extern PackedResources packedResources;

// The module's initialisation: clears the table and looks for the trailer
// at the end of the own executable.
void CheckPackedTrailer();

}  // namespace vga
