// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "tests/support/test_machine.h"

namespace platform {
namespace {

using testsupport::AttributeAt;
using testsupport::TestMachine;
using testsupport::TextAt;

TEST(Console, ColourRulesKeepTheOtherBits) {
  TestMachine machine;
  struct Case {
    std::uint8_t before, colour;
    bool background;
    std::uint8_t after;
  } cases[] = {
      {0x07, 14, false, 0x0E}, {0x9F, 4, false, 0x14},  // text colour clears blink
      {0x1E, 0, false, 0x10},  {0x07, 1, true, 0x17},
      {0x8F, 4, true, 0xCF},   {0x0F, 12, true, 0x4F},  // backgrounds 8..15 are 0..7
  };
  for (const Case& c : cases) {
    console::SetTextAttribute(c.before);
    if (c.background) {
      console::SetBackgroundColour(c.colour);
    } else {
      console::SetTextColour(c.colour);
    }
    EXPECT_EQ(console::TextAttribute(), c.after) << int(c.before) << " " << int(c.colour);
  }
}

TEST(Console, StartsWithTheAttributeUnderTheCursorWithoutBlink) {
  TestMachine machine;
  Vga().text[TextCellOffset(5, 3) + 1] = 0x9E;
  BiosSetCursorPosition(2, 4);
  console::Initialise();
  EXPECT_EQ(console::TextAttribute(), 0x1E);
}

TEST(Console, WritesWrapAfterColumn80AndScrollBelowRow25) {
  TestMachine machine;
  console::SetTextAttribute(0x1F);
  console::GotoXY(79, 24);
  console::Write("abc");
  EXPECT_EQ(TextAt(79, 24, 2), "ab");
  EXPECT_EQ(TextAt(1, 25, 1), "c");
  EXPECT_EQ(console::WhereX(), 2);
  EXPECT_EQ(console::WhereY(), 25);

  Vga().text[TextCellOffset(1, 2)] = 'Q';
  console::GotoXY(80, 25);
  console::Write("z");  // the last cell: the screen scrolls at once
  EXPECT_EQ(TextAt(1, 1, 1), "Q");
  EXPECT_EQ(TextAt(1, 24, 1), "c");
  EXPECT_EQ(TextAt(80, 24, 1), "z");
  EXPECT_EQ(TextAt(1, 25, 80), std::string(80, ' '));
  EXPECT_EQ(AttributeAt(1, 25), 0x1F);  // the new row in the current attribute
  EXPECT_EQ(console::WhereY(), 25);
  EXPECT_EQ(console::WhereX(), 1);
}

TEST(Console, ControlBytesMoveTheCursorAndShowNoGlyph) {
  TestMachine machine;
  console::GotoXY(10, 5);
  console::Write(
      "ab\x08"
      "c");  // backspace: c over b
  EXPECT_EQ(TextAt(10, 5, 3), "ac ");
  console::Write(
      "\x0A"
      "d");  // line feed keeps the column
  EXPECT_EQ(TextAt(12, 6, 1), "d");
  console::Write(
      "\x0D"
      "e\x07");  // carriage return, bell
  EXPECT_EQ(TextAt(1, 6, 1), "e");
  EXPECT_EQ(console::WhereX(), 2);
  console::GotoXY(1, 3);
  console::Write("\x08");  // no move left of column 1
  EXPECT_EQ(console::WhereX(), 1);
  console::GotoXY(1, 25);
  Vga().text[TextCellOffset(1, 25)] = 'L';
  console::Write("\x0A");  // line feed on the last row scrolls
  EXPECT_EQ(TextAt(1, 24, 1), "L");
}

TEST(Console, ClearScreenUsesTheCurrentAttributeAndHomesTheCursor) {
  TestMachine machine;
  console::SetTextAttribute(0x4F);
  console::GotoXY(30, 12);
  console::ClearScreen();
  EXPECT_EQ(AttributeAt(80, 25), 0x4F);
  EXPECT_EQ(TextAt(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 1);
}

TEST(Console, ExtendedKeyReadsAsZeroThenItsScanCode) {
  TestMachine machine;
  machine.host().TypeExtended(0x50);
  machine.host().TypeChar('x');
  EXPECT_TRUE(console::KeyPressed());
  EXPECT_EQ(console::ReadKey(), 0);
  EXPECT_TRUE(console::KeyPressed());  // the scan code waits
  EXPECT_EQ(console::ReadKey(), 0x50);
  EXPECT_EQ(console::ReadKey(), 'x');
  EXPECT_EQ(machine.host().keys_taken().size(), 2u);  // one snapshot point per key
}

TEST(Console, CtrlBreakEndsTheProgramWhenRead) {
  TestMachine machine;
  machine.host().TypeBreak();
  EXPECT_TRUE(console::KeyPressed());
  auto halt = machine.Run([] { console::ReadKey(); });
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 255);
  EXPECT_TRUE(halt->report.empty());
}

TEST(Console, ReadKeyWaitsForALaterKeyOnTheClock) {
  TestMachine machine;
  machine.host().TypeChar('k', 2'500'000);
  EXPECT_EQ(console::ReadKey(), 'k');
  EXPECT_EQ(NowMicros(), 2'500'000u);
}

TEST(Console, KeyTestAfterAChangeWaitsForTheNextRefresh) {
  TestMachine machine;
  machine.host().TypeChar('k');
  Vga().text[0] = 'X';  // the screen changed
  EXPECT_TRUE(console::KeyPressed());
  EXPECT_EQ(NowMicros(), NextRefreshMicros(0));
  EXPECT_EQ(machine.host().presents(), 1);
  std::uint64_t before = NowMicros();
  EXPECT_TRUE(console::KeyPressed());  // nothing changed, key waiting: at once
  EXPECT_EQ(NowMicros(), before);
}

TEST(Console, SeventyFramesASecond) {
  TestMachine machine;
  BiosSetVideoMode(kModeGraphics);
  machine.host().TypeChar('k', 1'000'000);
  int frames = 0;
  while (true) {
    Vga().graphics[0] = static_cast<std::uint8_t>(frames);
    ++frames;
    if (console::KeyPressed()) break;
  }
  EXPECT_EQ(frames, 70);
}

TEST(Console, DelayAdvancesTheClock) {
  TestMachine machine;
  console::Delay(40);
  console::Delay(0);
  console::Delay(6100);
  EXPECT_EQ(NowMicros(), 6'140'000u);
}

}  // namespace
}  // namespace platform
