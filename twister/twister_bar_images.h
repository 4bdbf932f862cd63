// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Each rotation step's bar as the pixels of a line that it lies on, from
// column BarImageLeft on for BarImageBytes, when not moved sideways:
// background 0, the left span, the right span, background 0. Built from the
// tables at start-up, so that a line of a frame is one fixed-size copy.
#include <array>
#include <cstdint>

namespace twister {

// Every bar lies in columns 118..201 (the widest is 84 pixels, 42 + 42 at
// step 128, from column 118): six 16-byte moves from column 112.
inline constexpr int BarImageLeft = 112;
inline constexpr int BarImageBytes = 96;

struct alignas(16) BarImage {
  std::array<std::uint8_t, BarImageBytes> Pixels;
};

extern std::array<BarImage, 256> barImages;

// Fills barImages from twisterTables.
void BuildBarImages();

}  // namespace twister
