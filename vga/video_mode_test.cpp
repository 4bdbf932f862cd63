// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/video_mode.h"

#include <gtest/gtest.h>

#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "tests/support/test_machine.h"

namespace vga {
namespace {

TEST(VideoMode, RowOffsetHoldsTheStartOfEveryRow) {
  videoMode.RowOffset.fill(1);
  InitialiseVideoMode();
  EXPECT_EQ(videoMode.RowOffset[0], 0);
  EXPECT_EQ(videoMode.RowOffset[1], 320);
  EXPECT_EQ(videoMode.RowOffset[199], 199 * 320);
  for (int y = 0; y < 200; ++y) EXPECT_EQ(videoMode.RowOffset[y], y * 320) << y;
}

TEST(VideoMode, ModeSetsClearTheScreenAndLoadTheStandardColours) {
  testsupport::TestMachine machine;
  platform::Vga().text[0] = 'K';
  SetGraphicsMode();
  EXPECT_EQ(platform::Vga().mode, platform::kModeGraphics);
  EXPECT_EQ(platform::Vga().dac, platform::StandardGraphicsDac());
  platform::Vga().graphics[5] = 9;
  platform::Vga().font[0] = 0xFF;
  SetTextMode();
  EXPECT_EQ(platform::Vga().mode, platform::kModeText);
  EXPECT_EQ(platform::Vga().graphics[5], 0);
  EXPECT_EQ(platform::Vga().text[0], ' ');
  EXPECT_EQ(platform::Vga().dac[63], platform::StandardTextDac()[63]);
  EXPECT_EQ(platform::Vga().font[0], platform::BuiltInFont8x16()[0]);
}

}  // namespace
}  // namespace vga
