// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Mode 13h as a real picture in terminals that show them: sixel (DEC's,
// xterm -ti vt340, many others), the kitty graphics protocol and iTerm2's
// inline images. The 320x200 picture (the --png picture, pixel for pixel) is
// scaled by whole factors, each pixel a block of sx x sy, sy/sx as near to
// the 4:3 shape's 1.2 as whole numbers allow.
#include <array>
#include <cstdint>
#include <string>

#include "host/render/picture.h"

namespace host::terminal {

enum class PictureProtocol { kBlocks, kSixel, kKitty, kIterm };

struct PictureScale {
  int sx = 0, sy = 0;  // 0: the picture does not fit
  int width() const { return 320 * sx; }
  int height() const { return 200 * sy; }
  friend bool operator==(const PictureScale&, const PictureScale&) = default;
};

// The largest scale whose picture fits `width` x `height` pixels.
PictureScale ChoosePictureScale(int width, int height);

// The bytes that show `image` (DAC numbers, through `colours`) scaled by
// `scale` at the cursor, the cursor left where it was (kitty, iTerm2) or
// below the picture (sixel).
void EncodeSixel(const render::IndexedImage& image, const std::array<std::uint32_t, 256>& colours,
                 PictureScale scale, std::string& out);
void EncodeKitty(const render::IndexedImage& image, const std::array<std::uint32_t, 256>& colours,
                 PictureScale scale, std::string& out);
void EncodeIterm(const render::IndexedImage& image, const std::array<std::uint32_t, 256>& colours,
                 PictureScale scale, std::string& out);

// The scaled picture as a PNG (palette image), as kitty and iTerm2 get it.
std::string ScaledPng(const render::IndexedImage& image,
                      const std::array<std::uint32_t, 256>& colours, PictureScale scale);

std::string Base64(std::string_view bytes);

}  // namespace host::terminal
