// SPDX-License-Identifier: GPL-3.0-or-later
#include "twister/twister_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/heap.h"
#include "platform/video_bios.h"
#include "tests/support/test_machine.h"
#include "twister/expected_frame_for_tests.h"
#include "twister/twister_tables.h"

namespace twister {
namespace {

using Frame = std::vector<std::uint8_t>;
constexpr std::uint64_t kSecond = 1000000;

Frame Expected(int stage, std::uint32_t frame, std::uint32_t sway = 0) {
  return ExpectedFrame(stage, frame, sway);
}

Frame Screen() {
  const std::uint8_t* screen = platform::SegmentMemory(platform::kGraphicsSegment);
  return Frame(screen, screen + 64000);
}

Frame Buffer() {
  return Frame(twisterState.FrameBuffer, twisterState.FrameBuffer + 64000);
}

class TwisterRendererTest : public ::testing::Test {
 protected:
  // Set-up as the program does it; the tables are what the frames are built from.
  void StartUp() {
    InitialiseTwister();
    TwisterStartUp();
  }
  testsupport::TestMachine machine_;
};

TEST_F(TwisterRendererTest, StartUpSetsModeBufferAndRamp) {
  const std::uint32_t free_before = platform::MemAvail();
  StartUp();
  EXPECT_EQ(platform::Vga().mode, platform::kModeGraphics);
  EXPECT_NE(twisterState.FrameBuffer, nullptr);
  EXPECT_EQ(free_before - platform::MemAvail(), 64000u);
  EXPECT_EQ(Screen(), Frame(64000, 0));
  EXPECT_EQ(twisterTables.FaceColour1[192], 32);  // the tables are built
  for (int i = 0; i < 256; ++i) {
    const platform::DacColour expected =
        i < 64
            ? platform::DacColour{0, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2)}
            : platform::StandardGraphicsDac()[i];
    EXPECT_EQ(platform::Vga().dac[i], expected) << i;
  }
}

TEST_F(TwisterRendererTest, NoFrameBufferIsHeapOverflowInGraphicsMode) {
  machine_.Reboot(60000);
  auto halt = machine_.Run([] { RunTwister(); });
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 203);
  EXPECT_EQ(halt->report.rfind("Runtime error 203 at ", 0), 0u) << halt->report;
  EXPECT_EQ(platform::Vga().mode, platform::kModeGraphics);
}

struct LineCase {
  std::uint8_t y, k;
  std::int16_t h;
  int left, width1, colour1, width2, colour2;
};

// The two ends (one span only) and a line moved as far left as the sway goes.
constexpr LineCase kLines[] = {
    {10, 0, 0, 130, 0, 0, 60, 44},
    {199, 255, 60, 190, 60, 43, 0, 0},
    {0, 128, -60, 58, 42, 19, 42, 61},
    {100, 3, 7, 136, 1, 3, 60, 44},
};

TEST_F(TwisterRendererTest, DrawBarLineWritesTwoSpansAndNothingElse) {
  StartUp();
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.y);
    std::memset(twisterState.FrameBuffer, 0xEE, 64000);
    DrawBarLine(c.y, c.k, c.h);
    Frame expected(64000, 0xEE);
    std::memset(&expected[c.y * 320 + c.left], c.colour1, c.width1);
    std::memset(&expected[c.y * 320 + c.left + c.width1], c.colour2, c.width2);
    EXPECT_EQ(Buffer(), expected);
  }
  // Every rotation step, on a buffer that is not blank.
  const TwisterTables& t = twisterTables;
  for (int k = 0; k < 256; ++k) {
    SCOPED_TRACE(k);
    std::memset(twisterState.FrameBuffer, 0xEE, 64000);
    DrawBarLine(50, static_cast<std::uint8_t>(k), -3);
    Frame expected(64000, 0xEE);
    int x = 50 * 320 + t.BarLeft[k] - 3;
    for (int n = 0; n < t.FaceWidth1[k]; ++n) expected[x++] = t.FaceColour1[k];
    for (int n = 0; n < t.FaceWidth2[k]; ++n) expected[x++] = t.FaceColour2[k];
    EXPECT_EQ(Buffer(), expected);
  }
}

struct FrameCase {
  int stage;
  std::uint16_t frame, sway;
};

constexpr FrameCase kFrames[] = {
    {1, 1, 0},     {1, 200, 0}, {1, 65535, 0}, {2, 2, 0},         {2, 301, 0},
    {2, 65535, 0}, {3, 6, 3},   {3, 1000, 77}, {3, 65532, 65535},
};

TEST_F(TwisterRendererTest, DrawStagesMatchTheRules) {
  StartUp();
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << " frame " << c.frame);
    std::memset(twisterState.FrameBuffer, 0, 64000);
    if (c.stage == 1) DrawStage1(c.frame);
    if (c.stage == 2) DrawStage2(c.frame);
    if (c.stage == 3) DrawStage3(c.frame, c.sway);
    EXPECT_EQ(Buffer(), Expected(c.stage, c.frame, c.sway));
  }
}

TEST_F(TwisterRendererTest, FirstFrameOfStage1HasFrameCounter1) {
  machine_.host().TypeChar('a');
  StartUp();
  twisterState.FrameCounter = 0;
  RunStage(1);
  EXPECT_EQ(twisterState.FrameCounter, 1);
  const Frame expected = Expected(1, 1);
  EXPECT_EQ(Screen(), expected);
  // Line 0 has rotation step 1, line 199 step 143.
  const TwisterTables& t = twisterTables;
  EXPECT_EQ(expected[t.BarLeft[1]], t.FaceColour2[1]);
  EXPECT_EQ(expected[199 * 320 + t.BarLeft[143]], t.FaceColour1[143]);
}

TEST_F(TwisterRendererTest, FirstFrameOfStage3StartsFromSwayCounter) {
  machine_.host().TypeChar('a');
  StartUp();
  twisterState.FrameCounter = 1000;
  twisterState.SwayCounter = 1000;
  RunStage(3);
  EXPECT_EQ(twisterState.FrameCounter, 1004);
  EXPECT_EQ(twisterState.SwayCounter, 1001);
  EXPECT_EQ(Screen(), Expected(3, 1004, 1001));
}

TEST_F(TwisterRendererTest, CountersWrapWithoutAJump) {
  StartUp();
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE(stage);
    const std::uint32_t start = stage == 3 ? 65532 : 65535;
    const std::uint32_t step = stage == 3 ? 4 : 1;
    twisterState.FrameCounter = static_cast<std::uint16_t>(start);
    twisterState.SwayCounter = 65535;
    for (std::uint32_t n = 1; n <= 3; ++n) {
      ShowStageFrame(stage);
      EXPECT_EQ(Screen(), Expected(stage, start + n * step, 65535 + n)) << n;
    }
    EXPECT_EQ(twisterState.FrameCounter, (start + 3 * step) % 65536);
  }
}

TEST_F(TwisterRendererTest, AWholeCycleOfEveryStageMatchesTheRules) {
  StartUp();
  // 512 frames: every sway index at every twist phase the counters reach;
  // the frame buffer is left holding the frame shown.
  for (int stage = 1; stage <= 3; ++stage) {
    twisterState.FrameCounter = 0;
    twisterState.SwayCounter = 0;
    for (std::uint32_t n = 1; n <= 512; ++n) {
      ShowStageFrame(stage);
      const Frame expected = stage == 3 ? Expected(3, 4 * n, n) : Expected(stage, n);
      ASSERT_EQ(Screen(), expected) << "stage " << stage << " frame " << n;
      ASSERT_EQ(Buffer(), expected) << "stage " << stage << " frame " << n;
    }
  }
}

TEST_F(TwisterRendererTest, NoPixelOutsideColumns57To261) {
  StartUp();
  // 512 frames run every sway index against every rotation step pattern.
  for (int stage = 1; stage <= 3; ++stage) {
    twisterState.FrameCounter = 0;
    twisterState.SwayCounter = 0;
    for (int n = 0; n < 512; ++n) {
      ShowStageFrame(stage);
      const std::uint8_t* screen = platform::SegmentMemory(platform::kGraphicsSegment);
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          if (x >= 57 && x <= 261) continue;
          ASSERT_EQ(screen[y * 320 + x], 0) << "stage " << stage << " frame " << n << " x " << x;
        }
      }
    }
  }
}

TEST_F(TwisterRendererTest, KeysTypedAheadGiveOneFramePerStage) {
  // Any key ends a stage; the program can run twice in one process.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    machine_.Reboot();
    const std::uint32_t free_before = platform::MemAvail();
    for (char c : {'\x1b', '\r', ' '}) machine_.host().TypeChar(static_cast<std::uint8_t>(c));
    EXPECT_FALSE(machine_.Run([] { RunTwister(); }));
    EXPECT_EQ(machine_.host().keys_taken().size(), 3u);
    EXPECT_EQ(twisterState.FrameCounter, 1 + 1 + 4);
    EXPECT_EQ(twisterState.SwayCounter, 2 + 1);
    EXPECT_EQ(machine_.host().presents(), 3);
    EXPECT_EQ(platform::Vga().mode, platform::kModeText);
    EXPECT_EQ(platform::MemAvail(), free_before);
    EXPECT_EQ(testsupport::TextRow(1), "zumbelo" + std::string(73, ' '));
    EXPECT_EQ(testsupport::AttributeAt(1, 1), 0x07);
    EXPECT_EQ(platform::Vga().cursor_row, 1);
    EXPECT_EQ(platform::Vga().cursor_col, 0);
  }
}

TEST_F(TwisterRendererTest, ExtendedKeyEndsTwoStages) {
  machine_.host().TypeExtended(0x48);
  machine_.host().TypeChar('x', kSecond);
  EXPECT_FALSE(machine_.Run([] { RunTwister(); }));
  EXPECT_EQ(machine_.host().keys_taken().size(), 2u);
  // One frame each in stages 1 and 2 (shown at refreshes 1 and 2: the
  // waiting second code does not skip the frame), then stage 3 shows
  // refreshes 3 to 70 until the second key.
  EXPECT_EQ(twisterState.SwayCounter, 2 + 68);
  EXPECT_EQ(twisterState.FrameCounter, 2 + 4 * 68);
  EXPECT_EQ(testsupport::TextAt(1, 1, 7), "zumbelo");
}

TEST_F(TwisterRendererTest, FramesAreShownAt70ASecond) {
  machine_.host().TypeChar('a', kSecond);
  StartUp();
  twisterState.FrameCounter = 0;
  RunStage(1);
  EXPECT_EQ(twisterState.FrameCounter, 70);
  EXPECT_EQ(machine_.host().presents(), 70);
  EXPECT_EQ(machine_.host().NowMicros(), kSecond);
}

TEST_F(TwisterRendererTest, CtrlBreakEndsWith255AndNoShutDown) {
  machine_.host().TypeChar('a');
  machine_.host().TypeBreak();
  const std::uint32_t free_before = platform::MemAvail();
  auto halt = machine_.Run([] { RunTwister(); });
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 255);
  EXPECT_EQ(halt->report, "");
  EXPECT_EQ(platform::Vga().mode, platform::kModeGraphics);
  EXPECT_EQ(free_before - platform::MemAvail(), 64000u);
  EXPECT_EQ(Screen(), Expected(2, 2));
}

}  // namespace
}  // namespace twister
