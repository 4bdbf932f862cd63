// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/window_layout.h"

#include <gtest/gtest.h>

namespace host::window {
namespace {

TEST(WindowLayout, WindowSizes) {
  EXPECT_EQ(WindowSize(Aspect::k4x3, 9, 1), (Size{720, 540}));
  EXPECT_EQ(WindowSize(Aspect::k4x3, 8, 2), (Size{1280, 960}));
  EXPECT_EQ(WindowSize(Aspect::kNone, 9, 1), (Size{720, 400}));
  EXPECT_EQ(WindowSize(Aspect::kNone, 8, 3), (Size{1920, 1200}));
  EXPECT_EQ(FittingScale(Aspect::k4x3, 9, {1904, 1032}), 1);
  EXPECT_EQ(FittingScale(Aspect::k4x3, 9, {2544, 1392}), 2);
  EXPECT_EQ(FittingScale(Aspect::kNone, 9, {1904, 1032}), 2);
  EXPECT_EQ(FittingScale(Aspect::kNone, 9, {600, 300}), 1);  // never below 1
  // A desktop of 1920x1080 with no frame around the window: 1440x1080.
  EXPECT_EQ(FittingScale(Aspect::k4x3, 9, {1920, 1080}), 2);
}

TEST(WindowLayout, PictureRects) {
  struct Case {
    Aspect aspect;
    Size output, picture;
    Rect rect;
  } cases[] = {
      // 4:3: text and mode 13h alike fill the largest 4:3 rectangle.
      {Aspect::k4x3, {720, 540}, {720, 400}, {0, 0, 720, 540}},
      {Aspect::k4x3, {720, 540}, {320, 200}, {0, 0, 720, 540}},
      {Aspect::k4x3, {1920, 1080}, {720, 400}, {240, 0, 1440, 1080}},
      {Aspect::k4x3, {800, 1000}, {720, 400}, {0, 200, 800, 600}},
      // none: whole multiples of square pixels, centred.
      {Aspect::kNone, {720, 400}, {720, 400}, {0, 0, 720, 400}},
      {Aspect::kNone, {720, 400}, {320, 200}, {40, 0, 640, 400}},
      {Aspect::kNone, {1600, 900}, {720, 400}, {80, 50, 1440, 800}},
      {Aspect::kNone, {1000, 1000}, {320, 200}, {20, 200, 960, 600}},
      // Smaller than the picture: scaled down, its shape kept.
      {Aspect::kNone, {360, 400}, {720, 400}, {0, 100, 360, 200}},
      {Aspect::kNone, {0, 400}, {720, 400}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureRect(c.aspect, c.output, c.picture), c.rect)
        << c.output.width << "x" << c.output.height << " picture " << c.picture.width;
  }
}

}  // namespace
}  // namespace host::window
