// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include "host/core/key_script.h"
#include "platform/host_link.h"

namespace host::terminal {
namespace {

// The keys as script tokens ("down", "chr:0A", "ctrl-break"), blank-separated.
std::string Names(const std::vector<DecodedKey>& keys) {
  std::string names;
  for (const DecodedKey& k : keys) {
    if (!names.empty()) names += ' ';
    constexpr const char* kHost[] = {
        "", "host:suspend", "host:view-up", "host:view-down", "host:view-left", "host:view-right"};
    if (k.host != HostKey::kNone) {
      names += kHost[static_cast<int>(k.host)];
    } else {
      names += k.is_break ? "ctrl-break" : k.key.name;
    }
  }
  return names;
}

std::string Decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  decoder.Feed(bytes, 0, keys);
  decoder.Expire(KeyDecoder::kEscapeTimeoutUs, keys);
  return Names(keys);
}

TEST(KeyDecoderTest, SequencesOfTheUsualTerminalsBecomeBiosKeys) {
  struct Case {
    const char* bytes;
    const char* keys;
  } cases[] = {
      // xterm, normal and application cursor mode; with modifiers.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "up down right left"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "up down right left"},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", "home end home end"},
      {"\x1b[1;5A\x1b[1;3D", "up left"},
      // Shift-arrows and the mouse wheel move the view; other mouse reports
      // and the terminal's answers are no keys.
      {"\x1b[1;2A\x1b[1;2B\x1b[1;2C\x1b[1;2D",
       "host:view-up host:view-down host:view-right host:view-left"},
      {"\x1b[<64;10;5M\x1b[<65;1;1M\x1b[<0;3;3M\x1b[<0;3;3m", "host:view-up host:view-down"},
      {"\x1b[M`!!\x1b[Ma!!\x1b[M !!x", "host:view-up host:view-down x"},
      {"\x1b[?62;4;22c\x1b[4;400;640t\x1b[6;16;8t\x1b_Gi=31;OK\x1b\\y", "y"},
      {"\x1bP1+r524742=38\x1b\\\x1bP0+r636f6c6f7273\x1b\\z", "z"},
      {"\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b]4;255;rgb:0/0/0\az", "z"},
      {"\x1bOM", "enter"},
      // VT220 / Linux console / rxvt editing keys.
      {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~", "home ins del end pgup pgdn"},
      {"\x1b[7~\x1b[8~\x1b[5;5~", "home end pgup"},
      // F1-F10: xterm, VT, Linux console.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "f1 f2 f3 f4"},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "f1 f2 f3 f4 f5"},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "f6 f7 f8 f9 f10"},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "f1 f2 f3 f4 f5"},
      {"\x1b[1;2P", "f1"},
      {"\x1b[Z", "ext:0F"},  // Shift-Tab
      // Ordinary keys.
      {"\r\x1b\t\x7f\x08 ", "enter esc tab backspace backspace space"},
      {"\n", "chr:0A"},  // Ctrl-Enter
      {"aZ7#~", "a Z 7 # ~"},
      {"\x01\x1a", "chr:01 host:suspend"},
      {"\x03", "ctrl-break"},
      // UTF-8 where code page 437 has the character; the rest is dropped.
      {"\xc3\xb1\xc3\x91\xc3\xa9\xc2\xbf", "chr:A4 chr:A5 chr:82 chr:A8"},
      {"\xe2\x82\xac"
       "a",
       "a"},  // the euro sign: not in code page 437
      {"\xe2\x98\xba"
       "b",
       "b"},  // a smiley: not a key of the keyboard
      {"\xff\x80"
       "c",
       "c"},  // not UTF-8
      // Alt with a letter or digit; unknown sequences are dropped whole.
      {"\x1b"
       "x\x1b"
       "1",
       "ext:2D ext:78"},
      {"\x1b[200~x\x1b[I", "x"},
      // Esc Esc: the first is a key at once, the second after the timeout.
      {"\x1b\x1b", "esc esc"},
      {"\x1b\x1b[A", "esc up"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.bytes;
}

TEST(KeyDecoderTest, KeysCarryTheirBiosCharacterAndScanCode) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  decoder.Feed("\x1b[6~\r\x1b[15~q", 0, keys);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].key.character, 0);
  EXPECT_EQ(keys[0].key.scan, 0x51);
  EXPECT_EQ(keys[1].key.character, 13);
  EXPECT_EQ(keys[1].key.scan, 0x1C);
  EXPECT_EQ(keys[2].key.scan, 0x3F);
  EXPECT_EQ(keys[3].key.character, 'q');
  EXPECT_EQ(keys[3].key.scan, 0x10);
}

TEST(KeyDecoderTest, ALoneEscWaitsForTheRestOfASequenceThenIsEsc) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  EXPECT_EQ(decoder.Deadline(), platform::kForever);
  decoder.Feed("\x1b", 1000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.Deadline(), 1000 + KeyDecoder::kEscapeTimeoutUs);
  decoder.Expire(1000 + KeyDecoder::kEscapeTimeoutUs - 1, keys);
  EXPECT_TRUE(keys.empty());
  // The rest arrives in time, split over two reads: one key.
  decoder.Feed("[1", 20000, keys);
  decoder.Feed("8~", 30000, keys);
  EXPECT_EQ(Names(keys), "f7");
  EXPECT_EQ(decoder.Deadline(), platform::kForever);
  keys.clear();
  // Nothing follows: at the deadline it is the Esc key.
  decoder.Feed("\x1b", 100000, keys);
  decoder.Expire(100000 + KeyDecoder::kEscapeTimeoutUs, keys);
  EXPECT_EQ(Names(keys), "esc");
  keys.clear();
  // A sequence cut short is dropped, and so is half a character.
  decoder.Feed("\x1b[1", 200000, keys);
  decoder.Expire(300000, keys);
  decoder.Feed("\xc3", 400000, keys);
  decoder.Expire(500000, keys);
  EXPECT_EQ(Names(keys), "");
  decoder.Feed("k", 600000, keys);
  EXPECT_EQ(Names(keys), "k");
}

}  // namespace
}  // namespace host::terminal
