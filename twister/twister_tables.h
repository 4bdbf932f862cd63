// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven tables of the twisting bar, computed once before the first frame.
// Five are indexed by the rotation step (a turn of 90 * k / 256 degrees), the
// other two by the sway and twist indices; all have 256 entries.
#include <array>
#include <cstdint>

namespace twister {

struct TwisterTables {
  std::array<std::int16_t, 256> FaceWidth1;   // left span width, 0..60
  std::array<std::int16_t, 256> FaceWidth2;   // right span width, 60..0
  std::array<std::uint8_t, 256> FaceColour1;  // left span colour, 2..43
  std::array<std::uint8_t, 256> FaceColour2;  // right span colour, 44..63
  std::array<std::int16_t, 256> BarLeft;      // x of the bar's left edge, 117..130
  std::array<std::int16_t, 256> SwayOffset;   // horizontal displacement, -60..60
  std::array<std::uint8_t, 256> TwistStep;    // rotation step for stage 3
};

extern TwisterTables twisterTables;

// Degrees to radians: d * pi / 180.
double DegToRad(double d);

// Fills all seven tables; the same on every run.
void BuildTables();

}  // namespace twister
