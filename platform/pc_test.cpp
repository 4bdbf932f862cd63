// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pc.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/video_bios.h"
#include "tests/support/test_machine.h"

namespace platform {
namespace {

using testsupport::TestMachine;

void Tick() {}

// One boot puts every part of the PC back to power-on, whatever the last
// run left in it.
TEST(Pc, ABootResetsEveryPart) {
  TestMachine machine(100000);
  BiosSetVideoMode(kModeGraphics);
  Vga().graphics[5] = 9;
  PortOut(0x3C8, 4);
  PortOut(0x3C9, 1);
  machine.host().Present();
  console::SetTextAttribute(0x1E);
  Keyboard().Push({0, 0x50, false, "down"});
  machine.host().TypeExtended(0x48);
  ASSERT_EQ(machine.Run([] { console::ReadKey(); }), std::nullopt);  // the scan code waits
  GetMem(40000);
  SetUserTickHandler(Tick);
  RunTimerUntil(1000000);
  ReportMusicStatus(MusicStatus::kPlaying);
  ThePc().resident = std::make_unique<ResidentProgram>();
  ThePc().config.opl = OplEmulator::kPortable;

  machine.Reboot(100000);

  const Pc& pc = ThePc();
  EXPECT_EQ(pc.vga.mode, kModeText);
  EXPECT_EQ(pc.vga.dac_component, 0);
  EXPECT_TRUE(pc.vga.text == PowerOnVga().text && pc.vga.dac == PowerOnVga().dac &&
              pc.vga.font == PowerOnVga().font && pc.vga.graphics == PowerOnVga().graphics);
  EXPECT_TRUE(ScreenChangedSincePresent()) << "nothing has been shown since the boot";
  EXPECT_TRUE(pc.keyboard.Empty());
  EXPECT_EQ(pc.console.attribute, 0x07);
  EXPECT_FALSE(pc.console.scan_pending);
  EXPECT_EQ(MaxAvail(), 100000u);
  EXPECT_EQ(CurrentUserTickHandler(), nullptr);
  EXPECT_EQ(TicksRun(), 0u);
  EXPECT_EQ(CurrentMusicStatus(), MusicStatus::kEmpty);
  EXPECT_EQ(pc.resident, nullptr);
  EXPECT_EQ(pc.config.opl, kDefaultOplEmulator);
  EXPECT_EQ(&Host(), &machine.host());
}

// A PC of the caller's is the one the programs' calls reach from its boot
// on; when it goes, they reach the built-in one again, not a PC that is gone.
TEST(Pc, TheCallersPcServesTheProgramFromItsBootUntilItGoes) {
  TestMachine machine;
  Pc* const built_in = &ThePc();
  {
    auto own = std::make_unique<Pc>();
    EXPECT_EQ(&ThePc(), built_in) << "not before its boot";
    BootMachine(*own, MachineConfig{}, &machine.host());
    EXPECT_EQ(&ThePc(), own.get());
    console::SetTextAttribute(0x1E);
    Keyboard().Push({0, 0x50, false, "down"});
    EXPECT_EQ(own->console.attribute, 0x1E);
    EXPECT_FALSE(own->keyboard.Empty());
    EXPECT_TRUE(built_in->keyboard.Empty());
  }
  EXPECT_EQ(&ThePc(), built_in);
}

}  // namespace
}  // namespace platform
