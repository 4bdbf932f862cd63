// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/render/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace host::render {
namespace {

using platform::DacColour;
using platform::VgaState;

// A text screen with a hand-made palette: attribute colour i goes to DAC
// register 16 + i (the 0x40 bit is set to show that it is ignored), and DAC
// register 16 + i holds a colour unique to i.
std::unique_ptr<VgaState> TextScreen() {
  auto vga = std::make_unique<VgaState>();
  vga->mode = platform::kModeText;
  for (int i = 0; i < 16; ++i) {
    vga->attribute_palette[i] = static_cast<std::uint8_t>(0x40 | (16 + i));
    vga->dac[16 + i] = {static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(63 - i),
                        static_cast<std::uint8_t>(i)};
  }
  return vga;
}

std::uint32_t TextColour(int i) {
  return DacColourToRgb({static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(63 - i),
                         static_cast<std::uint8_t>(i)});
}

void PutCell(VgaState& vga, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  vga.text[(row * platform::kTextColumns + col) * 2] = ch;
  vga.text[(row * platform::kTextColumns + col) * 2 + 1] = attr;
}

// Glyph rows used for both test characters: line 5 all set, line 6 the two
// leftmost pixels and the rightmost, line 7 the leftmost only; all other
// lines empty.
void PutTestGlyph(VgaState& vga, std::uint8_t ch) {
  vga.font[ch * platform::kGlyphSlotBytes + 5] = 0xFF;
  vga.font[ch * platform::kGlyphSlotBytes + 6] = 0xC1;
  vga.font[ch * platform::kGlyphSlotBytes + 7] = 0x80;
}

}  // namespace

void PrintTo(const CursorLines& lines, std::ostream* os) {
  *os << lines.first << ".." << lines.last;
}

namespace {

std::uint32_t Pixel(const Image& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

TEST(DacTable, ConvertsSixBitComponentsWithRounding) {
  struct Case {
    std::uint8_t six, eight;
  } cases[] = {{0, 0}, {1, 4}, {31, 125}, {32, 130}, {62, 251}, {63, 255}, {0x40 | 32, 130}};
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandDacComponent(c.six), c.eight) << int{c.six};
  }
  // Every intensity lands on the nearest 8-bit value, the ends exactly.
  for (int c = 0; c < 64; ++c) {
    EXPECT_EQ(ExpandDacComponent(static_cast<std::uint8_t>(c)), std::lround(c * 255.0 / 63)) << c;
  }
  EXPECT_EQ(DacColourToRgb({63, 32, 1}), 0xFF8204u);
}

TEST(DacTable, RebuildsOnlyWhenTheRegistersChange) {
  std::array<DacColour, 256> dac{};
  dac[7] = {10, 20, 30};
  DacTable table;
  EXPECT_TRUE(table.Update(dac));  // first build, even of an all-black DAC
  EXPECT_EQ(table[7], DacColourToRgb({10, 20, 30}));
  EXPECT_FALSE(table.Update(dac));
  dac[255] = {63, 0, 0};
  EXPECT_TRUE(table.Update(dac));
  EXPECT_EQ(table[255], 0xFF0000u);
  EXPECT_EQ(table[7], DacColourToRgb({10, 20, 30}));

  std::array<DacColour, 256> black{};
  DacTable fresh;
  EXPECT_TRUE(fresh.Update(black));
  EXPECT_EQ(fresh[0], 0u);
}

TEST(RenderText, DrawsGlyphsThroughAttributePaletteAndDac) {
  auto vga = TextScreen();
  PutTestGlyph(*vga, 0x41);
  PutTestGlyph(*vga, 0xC4);
  // Yellow (14) on blue (1); bit 7 with blink on still shows the character.
  PutCell(*vga, 0, 0, 0x41, 0x1E);
  PutCell(*vga, 0, 1, 0xC4, 0x9E);
  // Background takes bits 4..6 only: 0xF0 is background 7.
  PutCell(*vga, 3, 79, 0x00, 0xF0);
  const DacTable dac(vga->dac);
  const std::uint32_t fg = TextColour(14), bg = TextColour(1);
  ASSERT_NE(fg, bg);

  Image image;
  RenderText(*vga, dac, RenderOptions{}, image);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  ASSERT_EQ(image.pixels.size(), 720u * 400u);

  for (int cell = 0; cell < 2; ++cell) {
    const int x0 = cell * 9;
    SCOPED_TRACE(cell);
    EXPECT_EQ(Pixel(image, x0 + 0, 4), bg);  // empty line
    EXPECT_EQ(Pixel(image, x0 + 0, 5), fg);
    EXPECT_EQ(Pixel(image, x0 + 7, 5), fg);
    EXPECT_EQ(Pixel(image, x0 + 1, 6), fg);  // bit 7 is the leftmost pixel
    EXPECT_EQ(Pixel(image, x0 + 2, 6), bg);
    EXPECT_EQ(Pixel(image, x0 + 6, 6), bg);
    EXPECT_EQ(Pixel(image, x0 + 7, 6), fg);
    EXPECT_EQ(Pixel(image, x0 + 0, 7), fg);
    EXPECT_EQ(Pixel(image, x0 + 7, 7), bg);
    EXPECT_EQ(Pixel(image, x0 + 8, 4), bg);
  }
  // 9th column: background for 'A', the 8th column repeated for C4h.
  EXPECT_EQ(Pixel(image, 8, 5), bg);
  EXPECT_EQ(Pixel(image, 8, 6), bg);
  EXPECT_EQ(Pixel(image, 9 + 8, 5), fg);
  EXPECT_EQ(Pixel(image, 9 + 8, 6), fg);
  EXPECT_EQ(Pixel(image, 9 + 8, 7), bg);

  EXPECT_EQ(Pixel(image, 719, 3 * 16 + 8), TextColour(7));
  // Untouched cells: character 0 on attribute 0 shows background 0.
  EXPECT_EQ(Pixel(image, 400, 300), TextColour(0));

  RenderOptions eight;
  eight.dots = 8;
  RenderText(*vga, dac, eight, image);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.pixels.size(), 640u * 400u);
  EXPECT_EQ(Pixel(image, 7, 6), fg);
  EXPECT_EQ(Pixel(image, 8 + 1, 6), fg);  // second cell starts at x = 8
  EXPECT_EQ(Pixel(image, 8 + 2, 6), bg);
  EXPECT_EQ(Pixel(image, 639, 3 * 16 + 8), TextColour(7));
}

TEST(RenderText, NinthColumnRepeatsTheEighthOnlyForC0ToDF) {
  struct Case {
    std::uint8_t ch;
    bool repeats;
  } cases[] = {{0x41, false}, {0xBF, false}, {0xC0, true}, {0xC4, true},
               {0xDF, true},  {0xE0, false}, {0xFF, false}};
  auto vga = TextScreen();
  for (int i = 0; i < std::ssize(cases); ++i) {
    vga->font[cases[i].ch * platform::kGlyphSlotBytes + 3] = 0x01;
    PutCell(*vga, 0, i, cases[i].ch, 0x1E);
  }
  const DacTable dac(vga->dac);
  Image image;
  RenderText(*vga, dac, RenderOptions{}, image);
  for (int i = 0; i < std::ssize(cases); ++i) {
    EXPECT_EQ(Pixel(image, i * 9 + 7, 3), TextColour(14)) << int{cases[i].ch};
    EXPECT_EQ(Pixel(image, i * 9 + 8, 3), TextColour(cases[i].repeats ? 14 : 1))
        << int{cases[i].ch};
  }
}

TEST(RenderText, BlinkOffPhaseHidesOnlyBlinkingForegrounds) {
  auto vga = TextScreen();
  PutTestGlyph(*vga, 0xC4);
  PutCell(*vga, 0, 0, 0xC4, 0x9E);  // blinking
  PutCell(*vga, 0, 1, 0xC4, 0x1E);  // steady
  const DacTable dac(vga->dac);
  RenderOptions off;
  off.blink_on = false;
  Image image;
  RenderText(*vga, dac, off, image);

  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(Pixel(image, x, y), TextColour(1)) << x << "," << y;
  }
  EXPECT_EQ(Pixel(image, 9 + 0, 5), TextColour(14));
  EXPECT_EQ(Pixel(image, 9 + 8, 5), TextColour(14));
}

// A frame blinks only where a blinking cell would look different: a glyph
// with dots in colours that differ.
TEST(RenderText, BlinksOnlyWhereABlinkingCellWouldChange) {
  struct Case {
    const char* what;
    std::uint8_t glyph, attr;
    bool blinks;
  } cases[] = {
      {"blinking glyph", 0xC4, 0x9E, true},
      {"steady glyph", 0xC4, 0x1E, false},
      {"blinking blank", 0x20, 0x9E, false},
      {"blinking, same colours", 0xC4, 0x91, false},
  };
  for (const Case& c : cases) {
    auto vga = TextScreen();
    PutTestGlyph(*vga, 0xC4);
    PutCell(*vga, 3, 4, c.glyph, c.attr);
    EXPECT_EQ(TextBlinks(*vga, DacTable(vga->dac)), c.blinks) << c.what;
  }
}

TEST(Cursor, ShowsOnlyOnTheScreenWithAShape) {
  auto vga = TextScreen();
  vga->cursor_row = 24;
  vga->cursor_col = 79;
  vga->cursor_start = 6;
  vga->cursor_end = 7;
  EXPECT_TRUE(CursorShows(*vga));
  vga->cursor_start = 0x20;  // bit 5: no cursor
  EXPECT_FALSE(CursorShows(*vga));
  vga->cursor_start = 6;
  vga->cursor_row = 25;  // off the screen
  EXPECT_FALSE(CursorShows(*vga));
}

TEST(Cursor, MapsBiosShapesToTheSixteenLineCell) {
  struct Case {
    std::uint8_t start, end;
    CursorLines lines;
  } cases[] = {
      {6, 7, {13, 14}},                    // the default underline, where the VGA puts it
      {7, 7, {14, 14}},                    // a single line
      {5, 7, {8, 15}},                     // three lines low in the cell: lower half
      {0, 7, {0, 15}},                     // full block
      {2, 6, {2, 15}},    {0, 1, {0, 1}},  // a bar in the top lines stays as it is
      {13, 14, {13, 14}},                  // values of the 16-line cell pass unchanged
      {0, 31, {0, 15}},   {0x26, 7, {}},   // bit 5: hidden
      {0x20, 0x0F, {}},   {7, 6, {}},      // start after end: none
      {20, 25, {}},                        // below the cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapCursorShape(c.start, c.end), c.lines) << int{c.start} << "," << int{c.end};
  }
}

TEST(Cursor, DrawnInTheCellForegroundOnlyInItsVisiblePhase) {
  auto vga = TextScreen();
  PutCell(*vga, 2, 3, 0x00, 0x9A);  // green on blue, blinking
  vga->cursor_row = 2;
  vga->cursor_col = 3;
  vga->cursor_start = 6;
  vga->cursor_end = 7;
  const DacTable dac(vga->dac);
  const int x0 = 3 * 9, y0 = 2 * 16;
  const std::uint32_t fg = TextColour(10), bg = TextColour(1);

  RenderOptions options;
  options.cursor_visible_phase = true;
  options.blink_on = false;  // the cursor does not follow the character blink
  Image image;
  RenderText(*vga, dac, options, image);
  for (int x = x0; x < x0 + 9; ++x) {
    EXPECT_EQ(Pixel(image, x, y0 + 12), bg) << x;
    EXPECT_EQ(Pixel(image, x, y0 + 13), fg) << x;
    EXPECT_EQ(Pixel(image, x, y0 + 14), fg) << x;
    EXPECT_EQ(Pixel(image, x, y0 + 15), bg) << x;
  }
  EXPECT_EQ(Pixel(image, x0 + 9, y0 + 13), TextColour(0));  // next cell untouched

  options.cursor_visible_phase = false;
  RenderText(*vga, dac, options, image);
  EXPECT_EQ(Pixel(image, x0, y0 + 13), bg);

  options.cursor_visible_phase = true;
  vga->cursor_start = 0x26;
  RenderText(*vga, dac, options, image);
  EXPECT_EQ(Pixel(image, x0, y0 + 13), bg);
}

TEST(RenderGraphics, MapsEveryPixelThroughTheDac) {
  auto vga = std::make_unique<VgaState>();
  vga->mode = platform::kModeGraphics;
  for (int i = 0; i < 256; ++i) {
    vga->dac[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i * 7) & 63),
                   static_cast<std::uint8_t>(63 - (i >> 2))};
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      vga->graphics[y * 320 + x] = static_cast<std::uint8_t>(x * 3 + y * 5);
  }
  vga->graphics[64000] = 0xEE;  // beyond the shown 64000 bytes
  const DacTable dac(vga->dac);
  Image image;
  RenderGraphics(*vga, dac, image);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  ASSERT_EQ(image.pixels.size(), 64000u);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(Pixel(image, x, y), DacColourToRgb(vga->dac[vga->graphics[y * 320 + x]]))
          << x << "," << y;
    }
  }
}

TEST(RenderFrame, FollowsModeAndDacChanges) {
  auto vga = TextScreen();
  DacTable dac;
  Image image;
  RenderFrame(*vga, dac, RenderOptions{}, image);
  EXPECT_EQ(image.width, 720);
  EXPECT_EQ(image.height, 400);
  EXPECT_EQ(Pixel(image, 0, 0), TextColour(0));

  vga->mode = platform::kModeGraphics;
  vga->graphics[321] = 200;
  vga->dac[200] = {63, 63, 0};
  RenderFrame(*vga, dac, RenderOptions{}, image);
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  EXPECT_EQ(image.pixels.size(), 64000u);
  EXPECT_EQ(Pixel(image, 1, 1), 0xFFFF00u);

  vga->dac[200] = {0, 0, 63};
  RenderFrame(*vga, dac, RenderOptions{}, image);
  EXPECT_EQ(Pixel(image, 1, 1), 0x0000FFu);
}

// A VGA state of pseudo-random text, font, DAC and screen memory: every
// kind of cell (line-drawing characters, blinking attributes) occurs.
std::unique_ptr<VgaState> NoisyScreen(std::uint8_t mode) {
  auto vga = TextScreen();
  vga->mode = mode;
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  for (auto& b : vga->text) b = next();
  for (auto& b : vga->font) b = next();
  for (auto& b : vga->graphics) b = next();
  for (auto& c : vga->dac) c = {next(), next(), next()};  // bits above the sixth too
  vga->cursor_row = 12;
  vga->cursor_col = 40;
  vga->cursor_start = 0;
  vga->cursor_end = 7;
  return vga;
}

TEST(RenderFrame, IndexedPictureIsTheSamePictureBeforeTheDac) {
  struct Case {
    std::uint8_t mode;
    RenderOptions options;
  } cases[] = {
      {platform::kModeText, {}},
      {platform::kModeText, {.blink_on = false, .cursor_visible_phase = true, .dots = 9}},
      {platform::kModeText, {.blink_on = true, .cursor_visible_phase = true, .dots = 8}},
      {platform::kModeGraphics, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << int{c.mode} << ", dots " << c.options.dots << ", blink "
                 << c.options.blink_on << ", cursor " << c.options.cursor_visible_phase);
    const auto vga = NoisyScreen(c.mode);
    DacTable dac;
    Image rgb;
    IndexedImage indexed;
    RenderFrame(*vga, dac, c.options, rgb);
    RenderFrame(*vga, c.options, indexed);
    ASSERT_EQ(indexed.width, rgb.width);
    ASSERT_EQ(indexed.height, rgb.height);
    ASSERT_EQ(indexed.pixels.size(), rgb.pixels.size());
    for (std::size_t i = 0; i < rgb.pixels.size(); ++i) {
      ASSERT_EQ(DacColourToRgb(vga->dac[indexed.pixels[i]]), rgb.pixels[i]) << i;
    }
  }
}

}  // namespace
}  // namespace host::render
