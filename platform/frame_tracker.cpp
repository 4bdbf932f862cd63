// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_tracker.h"

#include <cstring>

#include "platform/pc.h"

namespace platform {

// Only what the current mode shows counts: the text and the font in mode 3,
// the 64000 pixels in mode 13h. 70 KB of memcmp costs a few microseconds.
bool FrameTracker::Differs(const VgaState& now) const {
  if (never_presented) return true;
  if (now.mode != shown.mode || now.cursor_row != shown.cursor_row ||
      now.cursor_col != shown.cursor_col || now.cursor_start != shown.cursor_start ||
      now.cursor_end != shown.cursor_end || now.dac != shown.dac ||
      now.attribute_palette != shown.attribute_palette) {
    return true;
  }
  if (now.mode == kModeGraphics) {
    return std::memcmp(now.graphics.data(), shown.graphics.data(), kGraphicsPixels) != 0;
  }
  return now.text != shown.text || now.font != shown.font;
}

void FrameTracker::Take(const VgaState& now) {
  shown = now;
  never_presented = false;
}

bool ScreenChangedSincePresent() {
  return ThePc().frames.Differs(Vga());
}

void MarkPresented() {
  ThePc().frames.Take(Vga());
}

const VgaState& ShownFrame() {
  return ThePc().frames.shown;
}

}  // namespace platform
