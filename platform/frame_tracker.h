#pragma once
// Tells whether what the display shows has changed since it was last shown:
// mode, screen memory, DAC, attribute palette, font, cursor.
namespace platform {

bool ScreenChangedSincePresent();
void MarkPresented();

// Boot: nothing has been shown yet.
void ResetFrameTracker();

}  // namespace platform
