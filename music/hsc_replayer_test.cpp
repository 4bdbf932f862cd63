// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/hsc_replayer.h"

#include <gtest/gtest.h>

#include <random>

#include "music/hsc_format.h"
#include "music/hsc_reference_for_tests.h"
#include "music/hsc_song.h"

namespace music {
namespace {

using namespace hsc;
using testing::RecordingOpl;
using testing::ReferenceHsc;
using testing::TempModuleFile;

// A module of random instruments and random cells drawn from every note and
// effect kind, over an order list that AdPlug's player follows safely: only
// patterns it loads, a jump onto a pattern, and no position jump beyond them.
std::vector<std::uint8_t> RandomModule(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::size_t patterns = 4;
  ModuleBuilder m(patterns);
  for (std::size_t i = 0; i < kInstruments; ++i) {
    Instrument ins;
    for (auto& b : ins) b = static_cast<std::uint8_t>(random());
    m.SetInstrument(i, ins);
  }
  std::vector<std::uint8_t> orders;
  for (int p = 0; p < 18; ++p) orders.push_back(static_cast<std::uint8_t>(pick(patterns)));
  orders.push_back(kOrderJump | 3);
  m.SetOrders(orders);
  const std::uint8_t effects[] = {0x00, 0x01, 0x03, 0x05, 0x06, 0x10, 0x20, 0x30, 0x50,
                                  0x60, 0x70, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0};
  for (std::size_t p = 0; p < patterns; ++p) {
    for (std::size_t row = 0; row < kRows; ++row) {
      for (std::size_t ch = 0; ch < kChannels; ++ch) {
        int kind = pick(20);
        if (kind < 8) continue;  // empty
        if (kind == 8) {
          m.SetInstrumentCell(p, row, ch, static_cast<std::uint8_t>(pick(128)));
          continue;
        }
        std::uint8_t note = 0;
        if (kind < 16)
          note = static_cast<std::uint8_t>(1 + pick(96));
        else if (kind == 16)
          note = kNoteOff;
        else if (kind == 17)
          note = static_cast<std::uint8_t>(97 + pick(30));
        std::uint8_t effect = 0;
        if (pick(3) == 0) {
          effect = effects[pick(sizeof effects)];
          // Breaks, jumps and speed changes now and then, so that patterns run on.
          if ((effect == 0x01 || effect == 0xD0 || effect == 0xF0) && pick(8) != 0) effect = 0;
          if (effect >= 0x10) effect = static_cast<std::uint8_t>(effect | pick(16));
        }
        m.SetCell(p, row, ch, note, effect);
      }
    }
  }
  return m.bytes();
}

// Plays `module` in both players for `ticks` ticks and compares every
// register write, tick by tick.
void ExpectSameWritesAsAdPlug(const std::vector<std::uint8_t>& module, int ticks, bool fill_all) {
  TempModuleFile file(module);
  RecordingOpl reference_chip, our_chip;
  ReferenceHsc reference(&reference_chip);
  ASSERT_TRUE(reference.load(file.path().string(), CProvider_Filesystem()));
  if (fill_all) reference.FillAllPatterns(module);
  HscSong song;
  ASSERT_TRUE(song.Load(module.data(), module.size()));
  HscReplayer replayer;
  replayer.Start(song, our_chip);
  ASSERT_EQ(our_chip.TakeWrites(), reference_chip.TakeWrites()) << "start";
  for (int tick = 1; tick <= ticks; ++tick) {
    reference.update();
    replayer.Tick();
    ASSERT_EQ(our_chip.TakeWrites(), reference_chip.TakeWrites())
        << "tick " << tick << ", position " << int(replayer.position()) << ", row "
        << int(replayer.row());
  }
}

TEST(HscReplayer, WritesWhatAdPlugWritesForEveryEffect) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    ExpectSameWritesAsAdPlug(RandomModule(seed), 4000, false);
  }
}

TEST(HscReplayer, WritesWhatAdPlugWritesForTheOutsideModules) {
  auto modules = testing::OutsideModules();
  if (modules.empty()) GTEST_SKIP() << "no outside modules in ../shared/testdata/hsc";
  for (const auto& path : modules) {
    SCOPED_TRACE(path.string());
    // Ten thousand ticks are more than one pass of the order list of each.
    ExpectSameWritesAsAdPlug(testing::ReadBytes(path), 10000, false);
  }
}

TEST(HscReplayer, WritesWhatAdPlugWritesForTheMagazineModuleWithAllItsPatterns) {
  std::vector<std::uint8_t> module = testing::ReadBytes(testing::SampleIssueModule());
  ASSERT_GT(module.size(), kPatternOffset + 25 * kPatternBytes) << "more than 25 patterns";
  ExpectSameWritesAsAdPlug(module, 20000, true);
}

// The key-on writes (register B0h+ with bit 5) of `ticks` ticks.
int KeyOns(const std::vector<std::uint8_t>& module, int ticks) {
  HscSong song;
  EXPECT_TRUE(song.Load(module.data(), module.size()));
  RecordingOpl chip;
  HscReplayer replayer;
  replayer.Start(song, chip);
  int key_ons = 0;
  for (int t = 0; t < ticks; ++t) {
    replayer.Tick();
    for (auto [reg, val] : chip.TakeWrites())
      key_ons += (reg >= 0xB0 && reg <= 0xB8 && (val & 0x20));
  }
  return key_ons;
}

TEST(HscReplayer, PlaysPatternsBeyondTheTwentyFifth) {
  // Pattern 49 alone in the order list, one note in it.
  ModuleBuilder m(50);
  m.SetOrders({49}).SetCell(49, 0, 0, 40);
  EXPECT_EQ(KeyOns(m.bytes(), 2 * 64), 1);
}

TEST(HscReplayer, AnInstrumentNumberBeyondTheTableChangesNothing) {
  ModuleBuilder plain(1);
  plain.SetOrders({0}).SetCell(0, 1, 0, 40);
  ModuleBuilder bad = plain;
  bad.SetInstrumentCell(0, 0, 0, 0xC7);
  HscSong a, b;
  ASSERT_TRUE(a.Load(plain.bytes().data(), plain.bytes().size()));
  ASSERT_TRUE(b.Load(bad.bytes().data(), bad.bytes().size()));
  RecordingOpl chip_a, chip_b;
  HscReplayer ra, rb;
  ra.Start(a, chip_a);
  rb.Start(b, chip_b);
  for (int t = 0; t < 8; ++t) {
    ra.Tick();
    rb.Tick();
  }
  EXPECT_EQ(chip_a.writes, chip_b.writes);
}

TEST(HscReplayer, TheOrderListRepeatsForEver) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> orders;
    std::vector<int> positions;  // the positions played, in order, from the start
  } cases[] = {
      {"end of the list", {0, 1, kOrderEnd}, {0, 1, 0, 1, 0, 1}},
      {"list full to the end", std::vector<std::uint8_t>(kOrderBytes, 1), {}},
      {"jump back", {0, 1, 2, kOrderJump | 1}, {0, 1, 2, 1, 2, 1, 2}},
      {"jump onto a jump", {0, 1, kOrderJump | 3, kOrderJump | 1}, {0, 1, 1, 1}},
      {"jump onto the end", {0, 1, kOrderJump | 3, kOrderEnd}, {0, 1, 0, 1, 0}},
      {"a pattern the file lacks", {0, 1, 7, 1}, {0, 1, 0, 1}},
  };
  for (Case& c : cases) {
    if (c.positions.empty()) {  // all 50 positions, then position 0 again
      for (int p = 0; p < 50; ++p) c.positions.push_back(p);
      c.positions.push_back(0);
    }
    ModuleBuilder m(3);
    m.SetOrders(c.orders);
    HscSong song;
    ASSERT_TRUE(song.Load(m.bytes().data(), m.bytes().size())) << c.what;
    RecordingOpl chip;
    HscReplayer replayer;
    replayer.Start(song, chip);
    std::vector<int> played;
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
      // Each position plays 64 rows of 2 ticks; the first row of it shows where.
      replayer.Tick();
      played.push_back(replayer.row() == 1 ? replayer.position() : -1);
      for (int t = 1; t < 2 * 64; ++t) replayer.Tick();
    }
    EXPECT_EQ(played, c.positions) << c.what;
  }
}

TEST(HscReplayer, PlaysOnLongAfterTheFirstPass) {
  // Pattern 0 breaks after row 0: hundreds of passes of the list.
  ModuleBuilder m(1);
  m.SetOrders({0}).SetCell(0, 0, 0, 40, kEffectPatternBreak);
  EXPECT_EQ(KeyOns(m.bytes(), 2 * 500), 500);
}

}  // namespace
}  // namespace music
