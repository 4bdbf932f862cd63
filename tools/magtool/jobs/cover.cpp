// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/jobs/cover.h"

#include <algorithm>

#include "host/native/png_writer.h"
#include "host/render/picture.h"

namespace magtool {

namespace {

// Looks each pixel up in the DAC, since a picture can hold nonzero pixel values and still show
// black when their entries are 0.
bool AllBlack(const platform::VgaState& vga) {
  for (int i = 0; i < 64000; ++i) {
    const platform::DacColour c = vga.dac[vga.graphics[i]];
    if (c.red != 0 || c.green != 0 || c.blue != 0) return false;
  }
  return true;
}

}  // namespace

std::optional<Bytes> CoverPng(const WalkScreens& walk) {
  const platform::VgaState* shown = nullptr;
  if (walk.intro && !AllBlack(*walk.intro))
    shown = &*walk.intro;
  else if (walk.menu)
    shown = &*walk.menu;
  // An all-black intro with no menu recorded also ends here.
  if (!shown) return std::nullopt;
  host::render::RenderOptions options;
  options.dots = 8;
  host::render::IndexedImage full;
  host::render::RenderFrame(*shown, options, full);
  // Whole steps: 8-dot text, 640 x 400, gives 4 and 4, so the last cover pixel (159, 99) reads
  // column 636 of row 396.
  const int step_x = full.width / kCoverWidth, step_y = full.height / kCoverHeight;
  host::render::IndexedImage cover{kCoverWidth, kCoverHeight,
                                   std::vector<std::uint8_t>(kCoverWidth * kCoverHeight)};
  for (int y = 0; y < kCoverHeight; ++y)
    for (int x = 0; x < kCoverWidth; ++x)
      cover.pixels[y * kCoverWidth + x] = full.pixels[y * step_y * full.width + x * step_x];
  // The copied pixels are still DAC indices, so the palette has to come from the same state that
  // was rendered.
  const host::render::DacTable dac(shown->dac);
  Bytes png;
  std::string error;
  if (!host::render::EncodePng(cover, dac.colours(), png, &error))
    throw Error("cannot make the cover: " + error);
  return png;
}

}  // namespace magtool
