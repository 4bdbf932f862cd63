// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/palette.h"

#include "platform/console.h"
#include "platform/video_bios.h"

namespace vga {

PaletteModule paletteModule;

void ReadPalette(Palette& palette) {
  platform::BiosReadDacBlock(0, 256, palette.bytes.data());
}

void WritePalette(const Palette& palette) {
  platform::BiosWriteDacBlock(0, 256, palette.bytes.data());
}

void InitialisePalette() {
  ReadPalette(paletteModule.SavedPalette);
  paletteModule.WorkPalette = paletteModule.SavedPalette;
}

void FadeOut(std::uint16_t delayMs) {
  Palette& work = paletteModule.WorkPalette;
  std::uint16_t total;  // 768 x 63 at most
  do {
    total = 0;
    for (std::uint8_t& component : work.bytes) {
      if (component > 0) --component;
      total = static_cast<std::uint16_t>(total + component);
    }
    WritePalette(work);
    platform::console::Delay(delayMs);
  } while (total != 0);
}

}  // namespace vga
