// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading PNG pictures of any kind, and writing palette PNGs that keep their
// colour numbers (the sources of 256-colour pictures).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/magtool/base/common.h"

namespace magtool {

struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, row after row
};

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> index;                   // one colour number a pixel
  std::vector<std::array<std::uint8_t, 3>> palette;  // at most 256 colours
};

struct PngPicture {
  RgbaPicture rgba;                       // always there
  std::optional<IndexedPicture> indexed;  // for a palette PNG: its own numbers
};

PngPicture ReadPng(const fs::path& path);
void WriteIndexedPng(const fs::path& path, const IndexedPicture& picture,
                     const std::vector<fs::path>& inputs = {});

}  // namespace magtool
