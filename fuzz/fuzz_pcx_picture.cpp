// The PCX loader from a picture file. The decoder may write up to 62 bytes
// past the 64000 pixels; anything beyond that is a failure.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "vga/packed_resources.h"
#include "vga/pcx_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BootWithFile("res2/intro.pcx", data, size);
  platform::BiosSetVideoMode(platform::kModeGraphics);
  auto& graphics = platform::Vga().graphics;
  constexpr int kLastWritable = 64000 + 62;
  for (int i = kLastWritable; i < platform::kGraphicsMemoryBytes; ++i) graphics[i] = 0x5A;
  vga::packedResources = {};
  vga::packedResources.ResourceName[1] = ".\\res2\\intro.pcx";
  vga::packedResources.ResourceCount = 1;
  fuzz::RunGuarded([] { vga::LoadPicture(1, platform::kGraphicsSegment, true); });
  for (int i = kLastWritable; i < platform::kGraphicsMemoryBytes; ++i) {
    if (graphics[i] != 0x5A) std::abort();
  }
  return 0;
}
