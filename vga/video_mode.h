// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Mode 3 (80x25 colour text) and mode 13h (320x200, 256 colours), and the
// offsets of the 200 pixel rows of the mode-13h screen.
#include <array>
#include <cstdint>

namespace vga {

struct VideoMode {
  std::array<std::uint16_t, 200> RowOffset;  // RowOffset[y] = y * 320
};

extern VideoMode videoMode;

// Both clear the screen and load the mode's standard palette and font.
void SetGraphicsMode();
void SetTextMode();

// The module's initialisation: builds RowOffset.
void InitialiseVideoMode();

}  // namespace vga
