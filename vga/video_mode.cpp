// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/video_mode.h"

#include "platform/video_bios.h"

namespace vga {

VideoMode videoMode;

void SetGraphicsMode() {
  platform::BiosSetVideoMode(platform::kModeGraphics);
}

void SetTextMode() {
  platform::BiosSetVideoMode(platform::kModeText);
}

void InitialiseVideoMode() {
  for (int y = 0; y < 200; ++y) {
    videoMode.RowOffset[y] = static_cast<std::uint16_t>(y * 320);
  }
}

}  // namespace vga
