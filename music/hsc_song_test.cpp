// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/hsc_song.h"

#include <gtest/gtest.h>

#include <vector>

#include "music/hsc_format.h"

namespace music {
namespace {

using namespace hsc;

std::vector<std::uint8_t> Module(std::size_t patterns, std::vector<std::uint8_t> orders) {
  ModuleBuilder m(patterns);
  m.SetOrders(orders);
  return m.bytes();
}

TEST(HscSong, NothingToPlay) {
  std::vector<std::uint8_t> one = Module(1, {0});
  std::vector<std::uint8_t> short_one(one.begin(), one.end() - 1);
  std::vector<std::uint8_t> too_long = Module(50, {0});
  too_long.resize(kMaxFileBytes + 1);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"no bytes", {}},
      {"header only", std::vector<std::uint8_t>(kPatternOffset, 0)},
      {"one byte short of a pattern", short_one},
      {"too long for fifty patterns", too_long},
      {"empty order list", Module(1, {kOrderEnd})},
      {"first pattern beyond the file", Module(2, {2, 0})},
      {"first pattern beyond fifty", Module(1, {0x40, 0})},
      {"a circle of jumps", Module(1, {kOrderJump | 1, kOrderJump | 0})},
      {"a jump onto itself", Module(1, {kOrderJump | 0})},
      {"a jump beyond the list", Module(1, {kOrderJump | 60, 0})},
      {"a jump onto the end", Module(1, {kOrderJump | 2, 0, kOrderEnd})},
  };
  for (const Case& c : cases) {
    HscSong song;
    EXPECT_FALSE(song.Load(c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_FALSE(song.playable()) << c.what;
    EXPECT_EQ(song.CellAt(0, 0, 0).note, 0) << c.what;
  }
  HscSong song;
  EXPECT_FALSE(song.Load(nullptr, one.size()));
}

TEST(HscSong, EveryPositionLeadsToAPatternInTheFile) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> orders;
    std::vector<std::pair<int, int>> steps;  // (position, pattern) for positions 0, 1, ...
  } cases[] = {
      {"patterns", {1, 0, 2}, {{0, 1}, {1, 0}, {2, 2}}},
      {"end: back to the start", {1, 2, kOrderEnd}, {{0, 1}, {1, 2}, {0, 1}, {0, 1}}},
      {"a jump", {0, 1, kOrderJump | 1}, {{0, 0}, {1, 1}, {1, 1}}},
      {"a jump onto a jump",
       {2, 1, kOrderJump | 3, kOrderJump | 1},
       {{0, 2}, {1, 1}, {1, 1}, {1, 1}}},
      {"start on a jump", {kOrderJump | 2, 0, 1}, {{2, 1}, {1, 0}, {2, 1}}},
      {"a pattern beyond the file", {0, 3, 1}, {{0, 0}, {0, 0}, {2, 1}}},
      {"neither pattern nor jump", {0, 0xB5, 0x7F, 1}, {{0, 0}, {0, 0}, {0, 0}, {3, 1}}},
      {"a circle later on", {0, kOrderJump | 2, kOrderJump | 1}, {{0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = Module(3, c.orders);
    HscSong song;
    ASSERT_TRUE(song.Load(bytes.data(), bytes.size())) << c.what;
    for (std::size_t p = 0; p < c.steps.size(); ++p) {
      HscSong::Step step = song.Resolve(p);
      EXPECT_EQ(std::make_pair(int(step.position), int(step.pattern)), c.steps[p])
          << c.what << ", position " << p;
    }
    for (std::size_t p = 0; p < 200; ++p)
      EXPECT_LT(song.Resolve(p).pattern, song.patterns()) << c.what;
  }
}

TEST(HscSong, ReadsAllFiftyPatternsAndOnlyWholeOnes) {
  ModuleBuilder m(50);
  m.SetOrders({49});
  for (std::size_t p = 0; p < 50; ++p) m.SetCell(p, 63, 8, static_cast<std::uint8_t>(p + 1), 0xC0);
  std::vector<std::uint8_t> bytes = m.bytes();
  bytes.push_back(0);  // a byte of padding, as some files have
  HscSong song;
  ASSERT_TRUE(song.Load(bytes.data(), bytes.size()));
  EXPECT_EQ(song.patterns(), 50u);
  for (std::size_t p = 0; p < 50; ++p) {
    EXPECT_EQ(song.CellAt(p, 63, 8).note, p + 1);
    EXPECT_EQ(song.CellAt(p, 63, 8).effect, 0xC0);
  }
  EXPECT_EQ(song.CellAt(50, 0, 0).note, 0);  // beyond the file: empty

  // Three patterns and a part of a fourth: three count.
  std::vector<std::uint8_t> partial(m.bytes().begin(),
                                    m.bytes().begin() + kPatternOffset + 3 * kPatternBytes + 100);
  partial[kOrderOffset] = 2;
  partial[kOrderOffset + 1] = 3;
  ASSERT_TRUE(song.Load(partial.data(), partial.size()));
  EXPECT_EQ(song.patterns(), 3u);
  EXPECT_EQ(song.Resolve(1).position, 0);  // pattern 3 is not whole: the list ends there
  EXPECT_EQ(song.CellAt(3, 0, 0).note, 0);
}

TEST(HscSong, InstrumentsAsTheChipTakesThem) {
  ModuleBuilder m(1);
  m.SetOrders({0});
  m.SetInstrument(127, {0x21, 0x31, 0x4A, 0x8B, 0xF2, 0xE3, 0x14, 0x25, 0x0E, 0x01, 0x02, 0x70});
  HscSong song;
  ASSERT_TRUE(song.Load(m.bytes().data(), m.bytes().size()));
  const Instrument& ins = song.instrument(127);
  EXPECT_EQ(ins[kCarrierLevel], 0xCA);    // bit 6 set: bit 7 turns over
  EXPECT_EQ(ins[kModulatorLevel], 0x8B);  // bit 6 clear: as it is
  EXPECT_EQ(ins[kFineTune], 0x07);
  EXPECT_EQ(ins[kConnection], 0x0E);
  EXPECT_EQ(&song.instrument(255), &song.instrument(127));  // numbers wrap at 128
}

}  // namespace
}  // namespace music
