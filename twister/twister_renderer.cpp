#include "twister/twister_renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/heap.h"
#include "platform/video_bios.h"
#include "twister/twister_tables.h"
#include "vga/pcx_picture.h"
#include "vga/video_mode.h"

namespace twister {

TwisterState twisterState;

namespace console = platform::console;

void InitialiseTwister() {
  twisterState = TwisterState{};
  twisterTables = TwisterTables{};
  console::Initialise();
}

void TwisterStartUp() {
  vga::SetGraphicsMode();
  twisterState.FrameBuffer = static_cast<std::uint8_t*>(platform::GetMem(FrameBytes));
  BuildTables();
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

// Fills `count` bytes (0 to 60) with `value`. Spans of 16 bytes or more take
// four 16-byte stores that overlap but never leave the span, shorter ones two
// 8- or 4-byte stores or single bytes: a few stores and no call for each of
// the 400 spans of a frame.
void FillSpan(std::uint8_t* to, std::uint8_t value, std::size_t count) {
  const std::uint64_t eight = 0x0101010101010101u * value;
  if (count >= 16) {
    std::uint8_t sixteen[16];
    std::memcpy(sixteen, &eight, 8);
    std::memcpy(sixteen + 8, &eight, 8);
    const std::size_t last = count - 16;
    std::memcpy(to, sixteen, 16);
    std::memcpy(to + std::min<std::size_t>(16, last), sixteen, 16);
    std::memcpy(to + std::min<std::size_t>(32, last), sixteen, 16);
    std::memcpy(to + last, sixteen, 16);
  } else if (count >= 8) {
    std::memcpy(to, &eight, 8);
    std::memcpy(to + count - 8, &eight, 8);
  } else if (count >= 4) {
    std::memcpy(to, &eight, 4);
    std::memcpy(to + count - 4, &eight, 4);
  } else if (count > 0) {
    to[0] = value;
    to[count / 2] = value;
    to[count - 1] = value;
  }
}

// Sums are taken modulo 65536 before they are reduced; every reduction
// divides 65536, so a counter's wrap makes no jump in the picture.
std::uint8_t Low8(std::uint16_t sum) { return static_cast<std::uint8_t>(sum & 0xFF); }

// Drops the lowest bit and keeps the next eight: one entry for two lines.
std::uint8_t SwayIndex(std::uint16_t sum) { return static_cast<std::uint8_t>((sum >> 1) & 0xFF); }

}  // namespace

void DrawBarLine(std::uint8_t y, std::uint8_t k, std::int16_t h) {
  const TwisterTables& t = twisterTables;
  std::uint8_t* start = twisterState.FrameBuffer + (ScreenWidth * y + t.BarLeft[k] + h);
  FillSpan(start, t.FaceColour1[k], static_cast<std::size_t>(t.FaceWidth1[k]));
  FillSpan(start + t.FaceWidth1[k], t.FaceColour2[k], static_cast<std::size_t>(t.FaceWidth2[k]));
}

// The drawing operations are flattened (DrawBarLine and FillSpan inlined
// into the line loop): a call per line costs as much as its stores.
[[gnu::flatten]] void DrawStage1(std::uint16_t frame) {
  for (int y = 0; y < ScreenLines; ++y) {
    DrawBarLine(static_cast<std::uint8_t>(y), Low8(static_cast<std::uint16_t>(frame + 2 * y)), 0);
  }
}

[[gnu::flatten]] void DrawStage2(std::uint16_t frame) {
  const TwisterTables& t = twisterTables;
  for (int y = 0; y < ScreenLines; ++y) {
    DrawBarLine(static_cast<std::uint8_t>(y), Low8(static_cast<std::uint16_t>(frame + 4 * y)),
                t.SwayOffset[SwayIndex(static_cast<std::uint16_t>(frame + y))]);
  }
}

[[gnu::flatten]] void DrawStage3(std::uint16_t twistFrame, std::uint16_t swayFrame) {
  const TwisterTables& t = twisterTables;
  for (int y = 0; y < ScreenLines; ++y) {
    DrawBarLine(static_cast<std::uint8_t>(y),
                t.TwistStep[Low8(static_cast<std::uint16_t>(twistFrame + y))],
                t.SwayOffset[SwayIndex(static_cast<std::uint16_t>(swayFrame + y))]);
  }
}

void ShowStageFrame(int stage) {
  TwisterState& s = twisterState;
  std::memset(s.FrameBuffer, 0, FrameBytes);
  switch (stage) {
    case 1:
      ++s.FrameCounter;
      DrawStage1(s.FrameCounter);
      break;
    case 2:
      ++s.FrameCounter;
      DrawStage2(s.FrameCounter);
      break;
    default:
      s.FrameCounter = static_cast<std::uint16_t>(s.FrameCounter + 4);
      ++s.SwayCounter;
      DrawStage3(s.FrameCounter, s.SwayCounter);
      break;
  }
  std::memcpy(platform::SegmentMemory(platform::kGraphicsSegment), s.FrameBuffer, FrameBytes);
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
