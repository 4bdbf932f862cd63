// SPDX-License-Identifier: GPL-3.0-or-later
#include "twister/twister_renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/heap.h"
#include "platform/video_bios.h"
#include "twister/twister_bar_images.h"
#include "twister/twister_tables.h"
#include "vga/pcx_picture.h"
#include "vga/video_mode.h"

namespace twister {

TwisterState twisterState;

namespace console = platform::console;

void InitialiseTwister() {
  twisterState = TwisterState{};
  twisterTables = TwisterTables{};
  barImages = {};
  console::Initialise();
}

void TwisterStartUp() {
  vga::SetGraphicsMode();
  twisterState.FrameBuffer = static_cast<std::uint8_t*>(platform::GetMem(FrameBytes));
  BuildTables();
  BuildBarImages();
  for (std::uint8_t i = 0; i < RampColours; ++i) {
    vga::SetDacColour(i, 0, i, static_cast<std::uint8_t>(i / 2));
  }
}

void TwisterShutDown() {
  platform::FreeMem(twisterState.FrameBuffer, FrameBytes);
  twisterState.FrameBuffer = nullptr;
  vga::SetTextMode();
}

namespace {

// Sums are taken modulo 65536 before they are reduced; every reduction
// divides 65536, so a counter's wrap makes no jump in the picture.
std::uint8_t Low8(std::uint16_t sum) {
  return static_cast<std::uint8_t>(sum & 0xFF);
}

// Drops the lowest bit and keeps the next eight: one entry for two lines.
std::uint8_t SwayIndex(std::uint16_t sum) {
  return static_cast<std::uint8_t>((sum >> 1) & 0xFF);
}

}  // namespace

void DrawBarLine(std::uint8_t y, std::uint8_t k, std::int16_t h) {
  const TwisterTables& t = twisterTables;
  std::uint8_t* start = twisterState.FrameBuffer + (ScreenWidth * y + t.BarLeft[k] + h);
  std::fill_n(start, t.FaceWidth1[k], t.FaceColour1[k]);
  std::fill_n(start + t.FaceWidth1[k], t.FaceWidth2[k], t.FaceColour2[k]);
}

namespace {

// Line y of a frame on a cleared frame buffer: the bar of rotation step k
// moved right by h, copied from its image. The image's background bytes land
// on background, and the copy stays in the line: h is -60..60, so it covers
// columns 52..267 at most.
void DrawImageLine(int y, std::uint8_t k, std::int16_t h) {
  std::uint8_t* start = twisterState.FrameBuffer + (ScreenWidth * y + BarImageLeft + h);
  std::memcpy(start, barImages[k].Pixels.data(), BarImageBytes);
}

// Lines [first, last) of a stage's frame on a cleared frame buffer.
void DrawStage1Lines(std::uint16_t frame, int first, int last) {
  for (int y = first; y < last; ++y) {
    DrawImageLine(y, Low8(static_cast<std::uint16_t>(frame + 2 * y)), 0);
  }
}

void DrawStage2Lines(std::uint16_t frame, int first, int last) {
  const TwisterTables& t = twisterTables;
  for (int y = first; y < last; ++y) {
    DrawImageLine(y, Low8(static_cast<std::uint16_t>(frame + 4 * y)),
                  t.SwayOffset[SwayIndex(static_cast<std::uint16_t>(frame + y))]);
  }
}

void DrawStage3Lines(std::uint16_t twistFrame, std::uint16_t swayFrame, int first, int last) {
  const TwisterTables& t = twisterTables;
  for (int y = first; y < last; ++y) {
    DrawImageLine(y, t.TwistStep[Low8(static_cast<std::uint16_t>(twistFrame + y))],
                  t.SwayOffset[SwayIndex(static_cast<std::uint16_t>(swayFrame + y))]);
  }
}

// A frame is cleared, drawn and copied to the screen memory in bands of
// this many lines (12800 bytes), each while it is still in the first-level
// cache: the whole frame buffer is not.
constexpr int kBandLines = 40;
static_assert(ScreenLines % kBandLines == 0);

}  // namespace

void DrawStage1(std::uint16_t frame) {
  DrawStage1Lines(frame, 0, ScreenLines);
}

void DrawStage2(std::uint16_t frame) {
  DrawStage2Lines(frame, 0, ScreenLines);
}

void DrawStage3(std::uint16_t twistFrame, std::uint16_t swayFrame) {
  DrawStage3Lines(twistFrame, swayFrame, 0, ScreenLines);
}

void ShowStageFrame(int stage) {
  TwisterState& s = twisterState;
  if (stage == 1 || stage == 2) {
    ++s.FrameCounter;
  } else {
    s.FrameCounter = static_cast<std::uint16_t>(s.FrameCounter + 4);
    ++s.SwayCounter;
  }
  std::uint8_t* screen = platform::SegmentMemory(platform::kGraphicsSegment);
  constexpr std::size_t kBandBytes = std::size_t{ScreenWidth} * kBandLines;
  for (int first = 0; first < ScreenLines; first += kBandLines) {
    const int last = first + kBandLines;
    std::uint8_t* band = s.FrameBuffer + std::size_t{ScreenWidth} * first;
    std::memset(band, 0, kBandBytes);
    switch (stage) {
      case 1:
        DrawStage1Lines(s.FrameCounter, first, last);
        break;
      case 2:
        DrawStage2Lines(s.FrameCounter, first, last);
        break;
      default:
        DrawStage3Lines(s.FrameCounter, s.SwayCounter, first, last);
        break;
    }
    std::memcpy(screen + (band - s.FrameBuffer), band, kBandBytes);
  }
}

void RunStage(int stage) {
  // The key test comes after the copy, so every stage shows at least one
  // frame; the key's value is never used.
  do {
    ShowStageFrame(stage);
  } while (!console::KeyPressed());
  console::ReadKey();
}

void RunTwister() {
  InitialiseTwister();
  TwisterStartUp();
  twisterState.FrameCounter = 0;
  RunStage(1);
  RunStage(2);
  twisterState.SwayCounter = twisterState.FrameCounter;
  RunStage(3);
  TwisterShutDown();
  console::WriteLine("zumbelo");
}

}  // namespace twister
