// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The twister program apart from its tables: start-up, the off-screen frame
// buffer, the colour ramp, the drawing of the bar, the three stages and the
// exit.
#include <cstdint>

namespace twister {

inline constexpr std::uint16_t FrameBytes = 64000;  // 320 x 200, one byte a pixel
inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenLines = 200;
inline constexpr std::uint8_t RampColours = 64;

struct TwisterState {
  std::uint8_t* FrameBuffer;   // heap block of FrameBytes, laid out as the screen
  std::uint16_t FrameCounter;  // wraps modulo 65536, never reset between stages
  std::uint16_t SwayCounter;   // stage 3 only
};

extern TwisterState twisterState;

// The module's initialisation: all storage zero, then the console's.
void InitialiseTwister();

// Graphics mode, frame buffer, tables, colour ramp.
void TwisterStartUp();
// Frame buffer given back, text mode.
void TwisterShutDown();

// The two spans of scan line y for rotation step k, moved right by h; no
// other pixel is written.
void DrawBarLine(std::uint8_t y, std::uint8_t k, std::int16_t h);
// The 200 lines of a stage's frame, for a cleared frame buffer: each line's
// bar is copied from its image (twister_bar_images.h), the background
// pixels around it included.
void DrawStage1(std::uint16_t frame);
void DrawStage2(std::uint16_t frame);
void DrawStage3(std::uint16_t twistFrame, std::uint16_t swayFrame);

// One frame of stage 1, 2 or 3: advance the counters, then clear, draw and
// copy to the screen memory, band by band.
void ShowStageFrame(int stage);
// Frames of the stage until a key is read.
void RunStage(int stage);

// The whole program; ends by returning (exit code 0) or with a
// platform::ProgramHalt.
void RunTwister();

}  // namespace twister
