// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/final_screen.h"

#include <gtest/gtest.h>

namespace host {
namespace {

void Put(platform::VgaState& vga, int col, int row, std::string_view bytes) {
  for (char c : bytes)
    vga.text[platform::TextCellOffset(col++, row)] = static_cast<std::uint8_t>(c);
}

platform::VgaState BlankScreen() {
  platform::VgaState vga;
  for (int i = 0; i < platform::kTextMemoryBytes; i += 2) {
    vga.text[i] = ' ';
    vga.text[i + 1] = 7;
  }
  return vga;
}

TEST(FinalScreen, RowsAsUtf8WithoutTrailingBlanksOrRows) {
  platform::VgaState vga = BlankScreen();
  Put(vga, 1, 1, "KORMALINTA #2");
  Put(vga, 1, 2, "\xFA\xFA\xFA");
  Put(vga, 5, 4, "\x01 \xA4");
  EXPECT_EQ(FinalScreenText(vga), "KORMALINTA #2\n···\n\n    ☺ ñ\n");
}

TEST(FinalScreen, NothingInGraphicsModeOrOnAnEmptyScreen) {
  platform::VgaState vga = BlankScreen();
  EXPECT_EQ(FinalScreenText(vga), "");
  Put(vga, 1, 1, "x");
  vga.mode = platform::kModeGraphics;
  EXPECT_EQ(FinalScreenText(vga), "");
}

}  // namespace
}  // namespace host
