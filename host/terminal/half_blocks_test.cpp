// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/half_blocks.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(HalfBlocksTest, FitKeepsFourToThreeInTheTerminal) {
  struct Case {
    int cols, rows;
    double aspect;
    PictureArea area;
  } cases[] = {
      {80, 25, 2.0, {6, 0, 67, 25}},     // 67 x 50 pixels
      {200, 50, 2.0, {33, 0, 133, 50}},  // wide: the height decides
      {80, 60, 2.0, {0, 15, 80, 30}},    // tall: the width decides
      {80, 25, 2.25, {2, 0, 75, 25}},    // 8x18 cells, as the pixel size says
      {3, 1, 2.0, {0, 0, 3, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.cols, c.rows, c.aspect), c.area) << c.cols << "x" << c.rows;
  }
}

class HalfBlocksFixture : public ::testing::Test {
 protected:
  HalfBlocksFixture() : vga_(std::make_unique<platform::VgaState>()) {
    vga_->mode = platform::kModeGraphics;
    vga_->dac[0] = {0, 0, 0};
    vga_->dac[1] = {63, 0, 0};
    vga_->dac[2] = {0, 0, 63};
    vga_->dac[3] = {63, 63, 63};
  }
  void Fill(int x0, int y0, int x1, int y1, std::uint8_t colour) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) vga_->graphics[y * 320 + x] = colour;
  }
  void Build(ColourMode mode, int cols, int rows, PictureArea area) {
    dac_.Update(vga_->dac);
    BuildGraphicsCells(*vga_, dac_, mode, cols, rows, area, grid_);
  }
  std::unique_ptr<platform::VgaState> vga_;
  render::DacTable dac_;
  CellGrid grid_;
};

TEST_F(HalfBlocksFixture, UpperAndLowerHalvesAreTheTwoPixelsOfACell) {
  // Top half of the picture red, bottom half blue, in a 2x1-cell picture:
  // each cell is an upper half block, red over blue.
  Fill(0, 0, 320, 100, 1);
  Fill(0, 100, 320, 200, 2);
  Build(ColourMode::kTrueColour, 4, 3, {1, 1, 2, 1});
  for (int col : {1, 2}) {
    EXPECT_EQ(grid_.At(col, 1), (Cell{U'\u2580', 0xFF0000, 0x0000FF, false}));
  }
  // Around the picture: black blanks.
  EXPECT_EQ(grid_.At(0, 1).ch, U' ');
  EXPECT_EQ(grid_.At(0, 1).bg, 0u);
  EXPECT_EQ(grid_.At(1, 0).bg, 0u);
  // One colour in both halves: a blank in that colour.
  Fill(0, 0, 320, 200, 3);
  Build(ColourMode::kTrueColour, 4, 3, {1, 1, 2, 1});
  EXPECT_EQ(grid_.At(1, 1).ch, U' ');
  EXPECT_EQ(grid_.At(1, 1).bg, 0xFFFFFFu);
}

TEST_F(HalfBlocksFixture, EachPixelIsTheAverageOfThePictureItCovers) {
  // A fine checkerboard of red and blue averages to purple; a column of
  // white in one cell of four raises its average by a quarter.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) vga_->graphics[y * 320 + x] = (x + y) % 2 ? 1 : 2;
  Build(ColourMode::kTrueColour, 4, 2, {0, 0, 4, 2});
  EXPECT_EQ(grid_.At(0, 0).ch, U' ');
  EXPECT_EQ(grid_.At(0, 0).bg, 0x800080u);
  // 80 picture columns a cell: the first 20 of the first cell white.
  Fill(0, 0, 320, 200, 0);
  Fill(0, 0, 20, 200, 3);
  Build(ColourMode::kTrueColour, 4, 2, {0, 0, 4, 2});
  EXPECT_EQ(grid_.At(0, 0).bg, 0x404040u);
  EXPECT_EQ(grid_.At(1, 0).bg, 0x000000u);
  // Through the palette of the terminal: the nearest of 256.
  Build(ColourMode::k256, 4, 2, {0, 0, 4, 2});
  EXPECT_EQ(grid_.At(0, 0).bg, 238u);  // grey 68
}

TEST_F(HalfBlocksFixture, APictureLargerThanTheVgaRepeatsItsPixels) {
  Fill(0, 0, 160, 200, 1);
  Fill(160, 0, 320, 200, 2);
  const PictureArea area = FitPicture(400, 150);
  Build(ColourMode::k16, 400, 150, area);
  ASSERT_EQ(area.cols, 400);
  EXPECT_EQ(grid_.At(area.col, area.row).bg, 1u);                  // red
  EXPECT_EQ(grid_.At(area.col + area.cols - 1, area.row).bg, 4u);  // blue
}

}  // namespace
}  // namespace host::terminal
