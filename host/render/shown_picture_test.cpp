// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/render/shown_picture.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/host_link.h"

namespace host::render {
namespace {

TEST(Blink, PhasesFollowTheRefreshCount) {
  // Refresh n is at ceil(n * 1e6 / 70) us; 8 refreshes are 114286 us.
  EXPECT_EQ(BlinkPhaseAt(0), (BlinkPhase{true, true}));
  EXPECT_EQ(BlinkPhaseAt(114285), (BlinkPhase{true, true}));
  EXPECT_EQ(BlinkPhaseAt(114286), (BlinkPhase{true, false}));
  EXPECT_EQ(BlinkPhaseAt(228572), (BlinkPhase{false, true}));
  EXPECT_EQ(BlinkPhaseAt(342858), (BlinkPhase{false, false}));
  EXPECT_EQ(BlinkPhaseAt(457143), (BlinkPhase{true, true}));
  EXPECT_EQ(NextBlinkChange(0, true), 114286u);
  EXPECT_EQ(NextBlinkChange(0, false), 228572u);
  EXPECT_EQ(NextBlinkChange(114286, true), 228572u);
  EXPECT_EQ(NextBlinkChange(228571, false), 228572u);
  EXPECT_EQ(NextBlinkChange(228572, false), 457143u);
}

// A text screen with one character that blinks (attribute bit 7, a glyph
// with dots, two colours) and no cursor.
std::unique_ptr<platform::VgaState> BlinkingText() {
  auto vga = std::make_unique<platform::VgaState>();
  vga->mode = platform::kModeText;
  for (int i = 0; i < 16; ++i) {
    vga->attribute_palette[i] = static_cast<std::uint8_t>(i);
    vga->dac[i] = {static_cast<std::uint8_t>(i * 4), 0, 0};
  }
  vga->font['A' * platform::kGlyphSlotBytes + 5] = 0xFF;
  vga->text[0] = 'A';
  vga->text[1] = 0x9A;
  vga->cursor_start = 0x20;
  return vga;
}

TEST(ShownPicture, RedrawsAtEachBlinkChangeOnly) {
  auto vga = BlinkingText();
  ShownPicture picture(8);
  EXPECT_FALSE(picture.has_frame());
  picture.Show(*vga);
  const Image on = picture.Draw(0);
  EXPECT_EQ(on.width, 640);
  EXPECT_EQ(picture.NextChange(0), 228572u);
  EXPECT_FALSE(picture.BlinkChanged(228571));
  EXPECT_TRUE(picture.BlinkChanged(228572));
  EXPECT_NE(picture.Draw(228572).pixels, on.pixels);
  EXPECT_FALSE(picture.BlinkChanged(300000));

  // The cursor blinks twice as fast.
  vga->cursor_start = 6;
  vga->cursor_end = 7;
  picture.Show(*vga);
  picture.Draw(0);
  EXPECT_EQ(picture.NextChange(0), 114286u);
  EXPECT_TRUE(picture.BlinkChanged(114286));
}

TEST(ShownPicture, NothingDueWithoutBlinkOrCursor) {
  auto vga = BlinkingText();
  vga->text[1] = 0x1A;  // no blink bit
  ShownPicture picture;
  picture.Show(*vga);
  picture.Draw(0);
  EXPECT_EQ(picture.NextChange(0), platform::kForever);
  EXPECT_FALSE(picture.BlinkChanged(228572));
  vga->text[1] = 0x9A;
  vga->mode = platform::kModeGraphics;  // mode 13h never blinks
  picture.Show(*vga);
  picture.Draw(0);
  EXPECT_EQ(picture.NextChange(0), platform::kForever);
}

}  // namespace
}  // namespace host::render
