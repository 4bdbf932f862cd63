// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For tests: a frame of `stage` built straight from the rules of the stages,
// independently of the renderer, with unbounded counters `frame` and `sway`,
// so a frame after a counter's wrap is the one the animation would go on to.
#include <cstdint>
#include <vector>

#include "twister/twister_tables.h"

namespace twister {

inline std::vector<std::uint8_t> ExpectedFrame(int stage, std::uint32_t frame,
                                               std::uint32_t sway = 0) {
  const TwisterTables& t = twisterTables;
  std::vector<std::uint8_t> f(64000, 0);
  for (std::uint32_t y = 0; y < 200; ++y) {
    int k = 0, h = 0;
    if (stage == 1) {
      k = (frame + 2 * y) % 256;
    } else if (stage == 2) {
      k = (frame + 4 * y) % 256;
      h = t.SwayOffset[(frame + y) / 2 % 256];
    } else {
      k = t.TwistStep[(frame + y) % 256];
      h = t.SwayOffset[(sway + y) / 2 % 256];
    }
    int x = t.BarLeft[k] + h;
    for (int n = 0; n < t.FaceWidth1[k]; ++n) f[y * 320 + x++] = t.FaceColour1[k];
    for (int n = 0; n < t.FaceWidth2[k]; ++n) f[y * 320 + x++] = t.FaceColour2[k];
  }
  return f;
}

}  // namespace twister
