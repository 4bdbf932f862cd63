// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/colour_answers.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(ColourAnswersTest, TheTerminalsOwnWordComesBeforeTerminfos) {
  const struct {
    const char* answers;
    ColourMode mode;
  } cases[] = {
      // xterm with direct colour: RGB known ("8/8/8"), colors 256.
      {"\x1bP1+r524742=382f382f38;636f6c6f7273=323536\x1b\\\x1b[?64;4c", ColourMode::kTrueColour},
      // colors 256 alone, each in an answer of its own.
      {"\x1bP0+r524742\x1b\\\x1bP1+r636f6c6f7273=323536\x1b\\", ColourMode::k256},
      {"\x1bP1+r636f6c6f7273=38\x1b\\", ColourMode::k16},       // 8
      {"\x1bP0+r524742;636f6c6f7273\x1b\\", ColourMode::k256},  // not known
      {"\x1b[?1;2c", ColourMode::k256},                         // no answer
      {"\x1bP1+r636f6c6f7273=zz\x1b\\", ColourMode::k256},      // broken
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColourModeFromAnswers(c.answers, ColourMode::k256), c.mode) << c.answers;
  }
  // TERM=xterm (8 colours in terminfo) in an xterm of 256.
  EXPECT_EQ(ColourModeFromAnswers("\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\", ColourMode::k16),
            ColourMode::k256);
  EXPECT_EQ(ColourModeFromAnswers("\x1b[?64;1c", ColourMode::k16), ColourMode::k16);
}

}  // namespace
}  // namespace host::terminal
