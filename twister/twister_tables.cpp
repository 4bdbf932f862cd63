// SPDX-License-Identifier: GPL-3.0-or-later
#include "twister/twister_tables.h"

#include <cmath>
#include <numbers>

namespace twister {

TwisterTables twisterTables;

namespace {

// Nearest integer, halves away from zero.
long Round(double x) {
  return std::lround(x);
}

}  // namespace

double DegToRad(double d) {
  return d * std::numbers::pi / 180;
}

void BuildTables() {
  TwisterTables& t = twisterTables;
  for (int i = 0; i < 256; ++i) {
    const double a = static_cast<double>(90 * i) / 256;
    const double b = static_cast<double>(i) * 360 / 256;
    t.FaceWidth1[i] = static_cast<std::int16_t>(Round(std::sin(DegToRad(a)) * 60));
    t.FaceWidth2[i] = static_cast<std::int16_t>(Round(std::cos(DegToRad(a)) * 60));
    // At i = 192 the cosine of exactly 90 degrees must stay non-negative, so
    // that 31.5 rounds up to 32.
    t.FaceColour1[i] =
        static_cast<std::uint8_t>(Round((std::cos(DegToRad(157.5 - a)) + 1) * 63 / 2));
    t.FaceColour2[i] =
        static_cast<std::uint8_t>(Round((std::cos(DegToRad(157.5 - (a + 90))) + 1) * 63 / 2));
    t.BarLeft[i] = static_cast<std::int16_t>((320 - t.FaceWidth1[i] - t.FaceWidth2[i]) / 2);
    t.SwayOffset[i] = static_cast<std::int16_t>(Round(std::sin(DegToRad(b) * 2) * 60));
    // A signed turn of -256..256 steps; its low 8 bits are the rotation step.
    t.TwistStep[i] = static_cast<std::uint8_t>(Round(std::cos(DegToRad(b)) * 256) & 0xFF);
  }
}

}  // namespace twister
