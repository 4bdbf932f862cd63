// SPDX-License-Identifier: GPL-3.0-or-later
// A packed executable with arbitrary positions in its trailer (negative,
// past the end, out of order): the trailer check, then every picture.
// LoadPicture's work for picture n depends only on its own position and the
// next one (where its palette ends), so a picture whose pair of positions an
// earlier picture had repeats that one exactly and is not loaded again.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "platform/vga_state.h"
#include "vga/packed_resources.h"
#include "vga/pcx_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetOwnExecutable("magview.exe");
  fuzz::BootWithFileInGraphicsMode("magview.exe", data, size);
  fuzz::GuardGraphicsTail();
  platform::RunUntilHalt([] { vga::CheckPackedTrailer(); });
  const auto& table = vga::packedResources;
  vga::packedResources.ResourceCount = vga::MaxResources;
  std::set<std::pair<std::int32_t, std::int64_t>> loaded;
  for (int n = 1; n <= vga::MaxResources; ++n) {
    // The last picture has no next position; it ends at the trailer.
    std::int64_t next = n < vga::MaxResources ? table.ResourceOffset[n + 1] : INT64_MIN;
    if (table.ResourcesPacked && !loaded.emplace(table.ResourceOffset[n], next).second) continue;
    platform::RunUntilHalt(
        [n] { vga::LoadPicture(static_cast<std::int16_t>(n), platform::kGraphicsSegment, true); });
  }
  if (!fuzz::GraphicsTailIntact()) std::abort();
  return 0;
}
