// A packed executable with arbitrary positions in its trailer (negative,
// past the end, out of order): the trailer check, then every picture.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/vga_state.h"
#include "vga/packed_resources.h"
#include "vga/pcx_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetOwnExecutable("magview.exe");
  fuzz::BootWithFileInGraphicsMode("magview.exe", data, size);
  fuzz::GuardGraphicsTail();
  fuzz::RunGuarded([] { vga::CheckPackedTrailer(); });
  vga::packedResources.ResourceCount = vga::MaxResources;
  for (int n = 1; n <= vga::MaxResources; ++n) {
    fuzz::RunGuarded([n] { vga::LoadPicture(static_cast<std::int16_t>(n), platform::kGraphicsSegment, true); });
  }
  if (!fuzz::GraphicsTailIntact()) std::abort();
  return 0;
}
