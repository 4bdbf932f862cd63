// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the picture goes in the window. Plain
// arithmetic, kept apart from SDL so that it can be tested.
#include <cstdint>

#include "host/core/host_options.h"

namespace host::window {

struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The window for `scale` times the text picture (80 cells of `dots` by 400
// lines): 4:3 is as wide as the picture and three quarters of that high.
Size WindowSize(Aspect aspect, int dots, int scale);

// The largest scale (at least 1) whose window fits in `desktop`.
int FittingScale(Aspect aspect, int dots, Size desktop);

// The intermediate picture of sharp scaling: on each axis the smallest whole
// multiple of `picture` that is at least `target` (the picture itself when
// the target is smaller). Nearest neighbour makes it, and a linear filter
// takes it down to `target`, so that every source pixel covers its share of
// the target to within one blended pixel at each edge.
Size SharpPrescale(Size picture, Size target);

// Where a `picture` goes in an `output` of that many pixels, centred on black:
// 4:3 the largest 4:3 rectangle; none the largest whole multiple of the
// picture's pixels (scaled down to fit, keeping its shape, when even one is
// too big).
Rect PictureRect(Aspect aspect, Size output, Size picture);

}  // namespace host::window
