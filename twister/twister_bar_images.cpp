// SPDX-License-Identifier: GPL-3.0-or-later
#include "twister/twister_bar_images.h"

#include <algorithm>

#include "twister/twister_tables.h"

namespace twister {

std::array<BarImage, 256> barImages;

void BuildBarImages() {
  const TwisterTables& t = twisterTables;
  for (int k = 0; k < 256; ++k) {
    BarImage& image = barImages[k];
    image.Pixels.fill(0);
    // Pixel x of the line is image pixel x - BarImageLeft; a span's pixels
    // outside the image are left out (the tables make none).
    int x = t.BarLeft[k];
    for (int n = 0; n < t.FaceWidth1[k] + t.FaceWidth2[k]; ++n, ++x) {
      const int at = x - BarImageLeft;
      if (at < 0 || at >= BarImageBytes) continue;
      image.Pixels[at] = n < t.FaceWidth1[k] ? t.FaceColour1[k] : t.FaceColour2[k];
    }
  }
}

}  // namespace twister
