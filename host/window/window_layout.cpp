// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/window_layout.h"

#include <algorithm>

namespace host::window {

namespace {

constexpr int kTextLines = 400;

Rect Centred(Size output, int width, int height) {
  return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

}  // namespace

Size WindowSize(Aspect aspect, int dots, int scale) {
  const int width = 80 * (dots == 8 ? 8 : 9);
  const int height = aspect == Aspect::k4x3 ? width * 3 / 4 : kTextLines;
  return {width * scale, height * scale};
}

int FittingScale(Aspect aspect, int dots, Size desktop) {
  int scale = 1;
  while (scale < 16) {
    const Size next = WindowSize(aspect, dots, scale + 1);
    if (next.width > desktop.width || next.height > desktop.height) break;
    ++scale;
  }
  return scale;
}

Size SharpPrescale(Size picture, Size target) {
  auto multiple = [](int from, int to) {
    if (from <= 0 || to <= from) return std::max(from, 0);
    return (to + from - 1) / from * from;
  };
  return {multiple(picture.width, target.width), multiple(picture.height, target.height)};
}

Rect PictureRect(Aspect aspect, Size output, Size picture) {
  if (output.width <= 0 || output.height <= 0 || picture.width <= 0 || picture.height <= 0) {
    return {};
  }
  if (aspect == Aspect::k4x3) {
    // 64-bit: a 4:3 rectangle of the output's full height, or of its full width.
    if (std::int64_t{output.width} * 3 >= std::int64_t{output.height} * 4) {
      return Centred(output, output.height * 4 / 3, output.height);
    }
    return Centred(output, output.width, output.width * 3 / 4);
  }
  const int scale = std::min(output.width / picture.width, output.height / picture.height);
  if (scale >= 1) return Centred(output, picture.width * scale, picture.height * scale);
  if (std::int64_t{output.width} * picture.height <= std::int64_t{output.height} * picture.width) {
    return Centred(output, output.width,
                   static_cast<int>(std::int64_t{output.width} * picture.height / picture.width));
  }
  return Centred(output,
                 static_cast<int>(std::int64_t{output.height} * picture.width / picture.height),
                 output.height);
}

}  // namespace host::window
