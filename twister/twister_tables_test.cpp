// SPDX-License-Identifier: GPL-3.0-or-later
#include "twister/twister_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace twister {
namespace {

class TwisterTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twisterTables = TwisterTables{};
    BuildTables();
  }
  const TwisterTables& t = twisterTables;
};

struct Row {
  int i;
  int faceWidth1, faceWidth2, faceColour1, faceColour2, barLeft, swayOffset, twistStep;
};

// Whole rows at telling indices: the ends, the first rounding changes, the
// quarter points and FaceColour1[192], the exact tie of 31.5.
constexpr Row kRows[] = {
    {0, 0, 60, 2, 44, 130, 0, 0},         {1, 0, 60, 2, 44, 130, 3, 0},
    {3, 1, 60, 3, 44, 129, 9, 255},       {32, 12, 59, 5, 49, 124, 60, 181},
    {64, 23, 55, 9, 54, 121, 0, 0},       {85, 30, 52, 12, 56, 119, -51, 130},
    {96, 33, 50, 14, 58, 118, -60, 75},   {128, 42, 42, 19, 61, 118, 0, 0},
    {160, 50, 33, 25, 62, 118, 60, 75},   {192, 55, 23, 32, 63, 121, 0, 0},
    {224, 59, 12, 38, 62, 124, -60, 181}, {255, 60, 0, 43, 61, 130, -3, 0},
};

TEST_F(TwisterTablesTest, TellingRows) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.i);
    EXPECT_EQ(t.FaceWidth1[r.i], r.faceWidth1);
    EXPECT_EQ(t.FaceWidth2[r.i], r.faceWidth2);
    EXPECT_EQ(t.FaceColour1[r.i], r.faceColour1);
    EXPECT_EQ(t.FaceColour2[r.i], r.faceColour2);
    EXPECT_EQ(t.BarLeft[r.i], r.barLeft);
    EXPECT_EQ(t.SwayOffset[r.i], r.swayOffset);
    EXPECT_EQ(t.TwistStep[r.i], r.twistStep);
  }
}

TEST_F(TwisterTablesTest, BoundsOverAllIndices) {
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const int width = t.FaceWidth1[i] + t.FaceWidth2[i];
    EXPECT_GE(t.FaceWidth1[i], 0);
    EXPECT_LE(t.FaceWidth1[i], 60);
    EXPECT_GE(t.FaceWidth2[i], 0);
    EXPECT_LE(t.FaceWidth2[i], 60);
    EXPECT_GE(width, 60);
    EXPECT_LE(width, 85);
    EXPECT_EQ(t.BarLeft[i], (320 - width) / 2);
    EXPECT_GE(t.BarLeft[i], 117);
    EXPECT_LE(t.BarLeft[i], 130);
    EXPECT_LE(t.BarLeft[i] + width, 202);
    EXPECT_GE(t.FaceColour1[i], 2);
    EXPECT_LE(t.FaceColour1[i], 43);
    EXPECT_GE(t.FaceColour2[i], 44);
    EXPECT_LE(t.FaceColour2[i], 63);
    EXPECT_GE(t.SwayOffset[i], -60);
    EXPECT_LE(t.SwayOffset[i], 60);
    EXPECT_EQ(t.SwayOffset[i], t.SwayOffset[(i + 128) % 256]);
    if (i > 0) {
      EXPECT_GE(t.FaceWidth1[i], t.FaceWidth1[i - 1]);
      EXPECT_LE(t.FaceWidth2[i], t.FaceWidth2[i - 1]);
      EXPECT_GE(t.FaceColour1[i], t.FaceColour1[i - 1]);
    }
  }
  EXPECT_EQ(t.FaceColour2[0], 44);
  EXPECT_EQ(t.FaceColour2[255], 61);
}

TEST_F(TwisterTablesTest, TwistStepIsZeroAtTheTurnsOfAQuarter) {
  // Where the rounded value is 256, 0 or -256.
  for (int i : {0, 1, 2, 64, 126, 127, 128, 129, 130, 192, 254, 255}) {
    EXPECT_EQ(t.TwistStep[i], 0) << i;
  }
}

// Every unrounded value lies well away from a rounding boundary, except the
// tie of FaceColour1[192], so a computation in long double must agree.
TEST_F(TwisterTablesTest, EveryEntryAgreesWithLongDouble) {
  constexpr long double kPi = std::numbers::pi_v<long double>;
  auto rad = [](long double degrees) { return degrees * kPi / 180; };
  auto round = [](long double x) { return static_cast<int>(std::lround(x)); };
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const long double a = 90.0L * i / 256;
    const long double b = 360.0L * i / 256;
    EXPECT_EQ(t.FaceWidth1[i], round(std::sin(rad(a)) * 60));
    EXPECT_EQ(t.FaceWidth2[i], round(std::cos(rad(a)) * 60));
    if (i != 192) {
      EXPECT_EQ(t.FaceColour1[i], round((std::cos(rad(157.5L - a)) + 1) * 63 / 2));
    }
    EXPECT_EQ(t.FaceColour2[i], round((std::cos(rad(67.5L - a)) + 1) * 63 / 2));
    EXPECT_EQ(t.SwayOffset[i], round(std::sin(rad(2 * b)) * 60));
    const int turn = round(std::cos(rad(b)) * 256);
    EXPECT_EQ(t.TwistStep[i], (turn + 512) % 256);
  }
}

TEST(DegToRadTest, MultipliesByPiThenDividesBy180) {
  EXPECT_EQ(DegToRad(180), std::numbers::pi);
  EXPECT_EQ(DegToRad(90), 90 * std::numbers::pi / 180);
  // The tie of FaceColour1[192] relies on this staying above zero.
  EXPECT_GT(std::cos(DegToRad(90)), 0);
}

}  // namespace
}  // namespace twister
