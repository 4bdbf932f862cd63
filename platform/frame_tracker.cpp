#include "platform/frame_tracker.h"

#include <cstring>

#include "platform/vga_state.h"

namespace platform {

namespace {

// What was last shown; compared whole, since the programs write the screen
// memory directly. 70 KB of memcmp costs a few microseconds.
VgaState& Shown() {
  static VgaState shown;
  return shown;
}

bool g_never_presented = true;

}  // namespace

bool ScreenChangedSincePresent() {
  const VgaState& now = Vga();
  const VgaState& shown = Shown();
  if (g_never_presented) return true;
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

void MarkPresented() {
  const VgaState& now = Vga();
  VgaState& shown = Shown();
  shown.mode = now.mode;
  shown.cursor_row = now.cursor_row;
  shown.cursor_col = now.cursor_col;
  shown.cursor_start = now.cursor_start;
  shown.cursor_end = now.cursor_end;
  shown.dac = now.dac;
  shown.attribute_palette = now.attribute_palette;
  if (now.mode == kModeGraphics) {
    std::memcpy(shown.graphics.data(), now.graphics.data(), kGraphicsPixels);
  } else {
    shown.text = now.text;
    shown.font = now.font;
  }
  g_never_presented = false;
}

void ResetFrameTracker() {
  g_never_presented = true;
}

}  // namespace platform
