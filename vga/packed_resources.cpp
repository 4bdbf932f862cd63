// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/packed_resources.h"

#include <algorithm>

#include "platform/dos_file.h"

namespace vga {

PackedResources packedResources;

void CheckPackedTrailer() {
  PackedResources& table = packedResources;
  table.ResourceCount = 0;
  table.ResourceName.fill(platform::ShortString<25>());
  table.ResourcesPacked = false;
  table.ResourceOffset.fill(0);

  platform::DosFile executable = platform::DosFile::OpenOwnExecutable();
  // A file shorter than the 43 bytes puts the position beyond its end, so
  // the read comes up short.
  std::array<std::uint8_t, 1 + TrailerText.size()> text;
  executable.Seek(executable.Size() - static_cast<std::uint32_t>(text.size()));
  executable.ReadExact(text.data(), text.size());

  bool found = text[0] == TrailerText.size() &&
               std::equal(TrailerText.begin(), TrailerText.end(), text.begin() + 1,
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  if (found) {
    executable.Seek(executable.Size() - TrailerBytes);
    std::uint8_t packerByte;
    executable.ReadExact(&packerByte, 1);
    std::array<std::uint8_t, MaxResources * 4> positions;
    executable.ReadExact(positions.data(), positions.size());
    for (int k = 1; k <= MaxResources; ++k) {
      const std::uint8_t* p = &positions[(k - 1) * 4];
      table.ResourceOffset[k] =
          static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                    std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    }
    table.ResourcesPacked = true;
  }
  executable.Close();
}

}  // namespace vga
