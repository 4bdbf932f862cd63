// A packed executable with arbitrary positions in its trailer (negative,
// past the end, out of order): the trailer check, then every picture.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "vga/packed_resources.h"
#include "vga/pcx_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BootWithFile("magview.exe", data, size);
  fuzz::SetOwnExecutable("magview.exe");
  platform::BiosSetVideoMode(platform::kModeGraphics);
  auto& graphics = platform::Vga().graphics;
  constexpr int kLastWritable = 64000 + 62;
  for (int i = kLastWritable; i < platform::kGraphicsMemoryBytes; ++i) graphics[i] = 0x5A;
  fuzz::RunGuarded([] { vga::CheckPackedTrailer(); });
  vga::packedResources.ResourceCount = vga::MaxResources;
  for (int n = 1; n <= vga::MaxResources; ++n) {
    fuzz::RunGuarded([n] { vga::LoadPicture(static_cast<std::int16_t>(n), platform::kGraphicsSegment, true); });
  }
  for (int i = kLastWritable; i < platform::kGraphicsMemoryBytes; ++i) {
    if (graphics[i] != 0x5A) std::abort();
  }
  return 0;
}
