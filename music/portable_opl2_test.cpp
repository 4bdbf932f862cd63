// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/portable_opl2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "music/opl_emulator.h"

namespace music {
namespace {

// Channel 0 with both operators in additive mode: a sine from the carrier
// (full level, instant attack, held), the modulator at its lowest level.
std::vector<short> PlayNote(PortableOpl2& opl, int fnum, int block, int seconds) {
  opl.write(0x01, 0x20);
  opl.write(0x20, 0x21);  // modulator: sustained, x1
  opl.write(0x23, 0x21);  // carrier: sustained, x1
  opl.write(0x40, 0x3F);  // modulator at -47 dB
  opl.write(0x43, 0x00);
  opl.write(0x60, 0xF0);
  opl.write(0x63, 0xF0);
  opl.write(0x80, 0x0F);
  opl.write(0x83, 0x0F);
  opl.write(0xC0, 0x01);
  opl.write(0xA0, fnum & 0xFF);
  opl.write(0xB0, 0x20 | (block << 2) | (fnum >> 8));
  std::vector<short> out(static_cast<std::size_t>(seconds * kSampleRate));
  opl.update(out.data(), static_cast<int>(out.size()));
  return out;
}

TEST(PortableOpl2, ANoteSoundsAtItsFrequencyAndStopsAtKeyOff) {
  PortableOpl2 opl;
  const std::vector<short> note = PlayNote(opl, 0x241, 4, 1);
  int rising = 0, peak = 0;
  for (std::size_t i = 1; i < note.size(); ++i) {
    if (note[i - 1] < 0 && note[i] >= 0) ++rising;
    peak = std::max(peak, std::abs(int{note[i]}));
  }
  // F-number x 2^block x rate / 2^20: 437.7 Hz.
  EXPECT_NEAR(rising, 0x241 * 16.0 * kSampleRate / 1048576.0, 1.5);
  EXPECT_GT(peak, 4000);  // full level: 13 bits
  opl.write(0xB0, 0x10);  // key off: release at rate 15
  std::vector<short> after(kSampleRate / 10);
  opl.update(after.data(), static_cast<int>(after.size()));
  // Silent but for the chip's -1 of each operator in the negative half.
  for (std::size_t i = after.size() / 2; i < after.size(); ++i)
    ASSERT_LE(std::abs(after[i]), 2) << i;
}

TEST(PortableOpl2, InitSilencesAndTotalLevelAttenuates) {
  PortableOpl2 loud, soft;
  const std::vector<short> a = PlayNote(loud, 0x241, 4, 1);
  soft.write(0x43, 0x08);  // carrier 6 dB down (8 x 0.75 dB), set before the note
  std::vector<short> b = PlayNote(soft, 0x241, 4, 1);
  // PlayNote wrote full level again; attenuate and play on.
  soft.write(0x43, 0x08);
  soft.update(b.data(), static_cast<int>(b.size()));
  int peak_a = 0, peak_b = 0;
  for (short s : a) peak_a = std::max(peak_a, std::abs(int{s}));
  for (short s : b) peak_b = std::max(peak_b, std::abs(int{s}));
  EXPECT_NEAR(double(peak_b) / peak_a, 0.5, 0.02);
  loud.init();
  std::vector<short> silent(1000);
  loud.update(silent.data(), static_cast<int>(silent.size()));
  for (short s : silent) ASSERT_EQ(s, 0);
}

}  // namespace
}  // namespace music
