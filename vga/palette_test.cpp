// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "tests/support/test_machine.h"

namespace vga {
namespace {

// A virtual-clock host that notes every wait: its length and DAC register 5
// as the wait begins.
class StepRecorder : public testsupport::VirtualHost {
 public:
  void WaitUntil(std::uint64_t until_us) override {
    waits.push_back(until_us - NowMicros());
    register5.push_back(platform::Vga().dac[5]);
    VirtualHost::WaitUntil(until_us);
  }
  std::vector<std::uint64_t> waits;
  std::vector<platform::DacColour> register5;
};

bool DacIsBlack() {
  for (const auto& c : platform::Vga().dac) {
    if (c != platform::DacColour{0, 0, 0}) return false;
  }
  return true;
}

TEST(FadeOut, TheTextPaletteTakes63StepsOf40Ms) {
  testsupport::TestMachine machine;
  StepRecorder recorder;
  platform::BootMachine(platform::MachineConfig(platform::Config()), &recorder);
  auto start = platform::Vga().dac;
  InitialisePalette();
  FadeOut(40);
  EXPECT_EQ(recorder.waits, std::vector<std::uint64_t>(63, 40000));
  EXPECT_EQ(recorder.NowMicros(), 63u * 40000);
  EXPECT_TRUE(DacIsBlack());
  Palette saved;
  for (int i = 0; i < 256; ++i) {
    saved.bytes[3 * i] = start[i].red;
    saved.bytes[3 * i + 1] = start[i].green;
    saved.bytes[3 * i + 2] = start[i].blue;
  }
  EXPECT_EQ(paletteModule.SavedPalette.bytes, saved.bytes);
  EXPECT_EQ(paletteModule.WorkPalette.bytes, Palette{}.bytes);
}

TEST(FadeOut, EveryComponentDropsByOneAStep) {
  testsupport::TestMachine machine;
  StepRecorder recorder;
  platform::BootMachine(platform::MachineConfig(platform::Config()), &recorder);
  Palette colours{};
  colours.bytes[15] = 10;
  colours.bytes[16] = 40;
  colours.bytes[17] = 63;  // register 5
  WritePalette(colours);
  InitialisePalette();
  FadeOut(0);
  ASSERT_EQ(recorder.register5.size(), 63u);
  EXPECT_EQ(recorder.register5[9], (platform::DacColour{0, 30, 53}));
  EXPECT_EQ(recorder.register5[39], (platform::DacColour{0, 0, 23}));
  EXPECT_EQ(recorder.register5[62], (platform::DacColour{0, 0, 0}));
  EXPECT_EQ(recorder.NowMicros(), 0u);  // a delay of 0 makes no pause
}

TEST(FadeOut, ABlackPaletteAndASecondFadeTakeOneStep) {
  testsupport::TestMachine machine;
  StepRecorder recorder;
  platform::BootMachine(platform::MachineConfig(platform::Config()), &recorder);
  WritePalette(Palette{});
  InitialisePalette();
  FadeOut(40);
  EXPECT_EQ(recorder.waits, std::vector<std::uint64_t>(1, 40000));

  platform::BiosSetVideoMode(platform::kModeText);
  InitialisePalette();
  FadeOut(40);
  recorder.waits.clear();
  platform::BiosSetVideoMode(platform::kModeText);  // colours back, but not in WorkPalette
  FadeOut(40);
  EXPECT_EQ(recorder.waits, std::vector<std::uint64_t>(1, 40000));
  EXPECT_TRUE(DacIsBlack());
}

}  // namespace
}  // namespace vga
