// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells whether what the display shows has changed since it was last shown:
// mode, screen memory, DAC, attribute palette, font, cursor.
#include "platform/vga_state.h"

namespace platform {

// The PC's record of what was last shown (platform/pc.h).
struct FrameTracker {
  VgaState shown;  // compared whole, since the programs write screen memory directly
  bool never_presented = true;

  // Boot: nothing has been shown yet.
  void Reset() { never_presented = true; }
  // Whether `now` shows differently from what was last shown.
  bool Differs(const VgaState& now) const;
  // `now` is shown: it is the frame to compare with from here on.
  void Take(const VgaState& now);
};

// The same on ThePc(): its screen against its frame shown.
bool ScreenChangedSincePresent();
void MarkPresented();
// The frame as the last MarkPresented took it; it changes only at the next.
const VgaState& ShownFrame();

}  // namespace platform
