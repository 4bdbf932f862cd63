// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 256 DAC registers as one block: the palette saved at start and the
// fade to black.
#include <array>
#include <cstdint>

namespace vga {

// 256 entries of red, green, blue, in register order; 6-bit intensities.
struct Palette {
  std::array<std::uint8_t, 768> bytes;
};

struct PaletteModule {
  Palette SavedPalette;  // the DAC as the program found it
  Palette WorkPalette;   // darkened in place by FadeOut
};

extern PaletteModule paletteModule;

// The module's initialisation: saves the DAC and copies it to WorkPalette.
void InitialisePalette();

void ReadPalette(Palette& palette);
void WritePalette(const Palette& palette);

// Lowers every component of WorkPalette by 1 a step, writes it and waits
// `delayMs`, until the step that leaves it all black.
void FadeOut(std::uint16_t delayMs);

}  // namespace vga
