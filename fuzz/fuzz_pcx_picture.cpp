// SPDX-License-Identifier: GPL-3.0-or-later
// The PCX loader from a picture file. The decoder may write up to 62 bytes
// past the 64000 pixels; anything beyond that is a failure.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/vga_state.h"
#include "vga/packed_resources.h"
#include "vga/pcx_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BootWithFileInGraphicsMode("res2/intro.pcx", data, size);
  fuzz::GuardGraphicsTail();
  vga::packedResources = {};
  vga::packedResources.ResourceName[1] = ".\\res2\\intro.pcx";
  vga::packedResources.ResourceCount = 1;
  platform::RunUntilHalt([] { vga::LoadPicture(1, platform::kGraphicsSegment, true); });
  if (!fuzz::GraphicsTailIntact()) std::abort();
  return 0;
}
