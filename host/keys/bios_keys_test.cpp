// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/keys/bios_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace host::keys {
namespace {

using Kind = KeyAction::Kind;

// Modifier bits for the table below.
constexpr int kShift = 1, kCtrl = 2, kLeftAlt = 4, kRightAlt = 8, kNumLock = 16;

Modifiers ModifiersOf(int bits) {
  Modifiers m;
  m.shift = bits & kShift;
  m.ctrl = bits & kCtrl;
  m.left_alt = bits & kLeftAlt;
  m.right_alt = bits & kRightAlt;
  m.num_lock = bits & kNumLock;
  return m;
}

struct KeyCase {
  KeyCode code;
  int mod;
  Kind kind;
  std::uint16_t word;  // scan << 8 | character (for kText: the scan code alone)
};

// Each key with its modifiers gives the action and BIOS key of its case.
void ExpectBiosCodes(std::initializer_list<KeyCase> cases) {
  for (const KeyCase& c : cases) {
    const KeyAction action = TranslateKeyDown(c.code, ModifiersOf(c.mod));
    const std::string what =
        "key " + std::to_string(static_cast<int>(c.code)) + " mod " + std::to_string(c.mod);
    EXPECT_EQ(action.kind, c.kind) << what;
    EXPECT_EQ(action.key.scan, c.word >> 8) << what;
    if (c.kind != Kind::kText) {
      EXPECT_EQ(action.key.character, c.word & 0xFF) << what;
    }
    if (c.kind == Kind::kKey) {
      EXPECT_FALSE(action.key.name.empty()) << what;
    }
  }
}

TEST(BiosKeys, EditingAndFunctionKeysGiveTheBiosCodes) {
  ExpectBiosCodes({
      {KeyCode::kReturn, 0, Kind::kKey, 0x1C0D},
      {KeyCode::kKpEnter, 0, Kind::kKey, 0x1C0D},
      {KeyCode::kReturn, kCtrl, Kind::kKey, 0x1C0A},
      {KeyCode::kEscape, 0, Kind::kKey, 0x011B},
      {KeyCode::kBackspace, 0, Kind::kKey, 0x0E08},
      {KeyCode::kBackspace, kCtrl, Kind::kKey, 0x0E7F},
      {KeyCode::kTab, 0, Kind::kKey, 0x0F09},
      {KeyCode::kTab, kShift, Kind::kKey, 0x0F00},
      {KeyCode::kUp, 0, Kind::kKey, 0x4800},
      {KeyCode::kDown, kShift, Kind::kKey, 0x5000},
      {KeyCode::kLeft, kCtrl, Kind::kKey, 0x7300},
      {KeyCode::kRight, 0, Kind::kKey, 0x4D00},
      {KeyCode::kHome, 0, Kind::kKey, 0x4700},
      {KeyCode::kEnd, 0, Kind::kKey, 0x4F00},
      {KeyCode::kPageup, 0, Kind::kKey, 0x4900},
      {KeyCode::kPagedown, kCtrl, Kind::kKey, 0x7600},
      {KeyCode::kInsert, 0, Kind::kKey, 0x5200},
      {KeyCode::kDelete, 0, Kind::kKey, 0x5300},
      {KeyCode::kF1, 0, Kind::kKey, 0x3B00},
      {KeyCode::kF10, 0, Kind::kKey, 0x4400},
      {KeyCode::kF1, kShift, Kind::kKey, 0x5400},
      {KeyCode::kF5, kCtrl, Kind::kKey, 0x6200},
      {KeyCode::kF10, kLeftAlt, Kind::kKey, 0x7100},
  });
}

// Alt + letter, ], = : extended keys with the key's own scan code.
TEST(BiosKeys, AltWithATypingKeyGivesAnExtendedKey) {
  ExpectBiosCodes({
      {KeyCode::kX, kLeftAlt, Kind::kKey, 0x2D00},
      {KeyCode::kRightbracket, kLeftAlt, Kind::kKey, 0x1B00},
      {KeyCode::kEquals, kLeftAlt, Kind::kKey, 0x0D00},
      {KeyCode::k1, kLeftAlt, Kind::kKey, 0x7800},
  });
}

// Alt wins over Ctrl and Shift; Ctrl over Shift.
TEST(BiosKeys, AltWinsOverCtrlAndShiftAndCtrlOverShift) {
  ExpectBiosCodes({
      {KeyCode::kA, kLeftAlt | kCtrl | kShift, Kind::kKey, 0x1E00},
      {KeyCode::kA, kCtrl | kShift, Kind::kKey, 0x1E01},
      {KeyCode::kZ, kCtrl, Kind::kKey, 0x2C1A},
      {KeyCode::kLeftbracket, kCtrl, Kind::kKey, 0x1A1B},
      {KeyCode::k6, kCtrl, Kind::kKey, 0x071E},
      {KeyCode::k2, kCtrl, Kind::kKey, 0x0300},
      {KeyCode::k1, kCtrl, Kind::kNone, 0},
  });
}

// Typing keys take their character from text input.
TEST(BiosKeys, TypingKeysTakeTheirCharacterFromTextInput) {
  ExpectBiosCodes({
      {KeyCode::kA, 0, Kind::kText, 0x1E00},
      {KeyCode::kA, kShift, Kind::kText, 0x1E00},
      {KeyCode::kSemicolon, 0, Kind::kText, 0x2700},
      {KeyCode::kSpace, 0, Kind::kText, 0x3900},
      {KeyCode::kNonusbackslash, 0, Kind::kText, 0x5600},
  });
}

// Right Alt may be AltGr: text when it types any, else the Alt code.
TEST(BiosKeys, RightAltMayBeAltGr) {
  ExpectBiosCodes({
      {KeyCode::k2, kRightAlt, Kind::kTextOrKey, 0x7900},
      {KeyCode::kQ, kRightAlt, Kind::kTextOrKey, 0x1000},
      {KeyCode::kF2, kRightAlt, Kind::kKey, 0x6900},
  });
}

// The keypad: Num Lock (or Shift without it) gives digits.
TEST(BiosKeys, TheKeypadGivesDigitsWithNumLockOrShift) {
  ExpectBiosCodes({
      {KeyCode::kKp8, 0, Kind::kKey, 0x4800},
      {KeyCode::kKp8, kNumLock, Kind::kText, 0x4800},
      {KeyCode::kKp8, kNumLock | kShift, Kind::kKey, 0x4800},
      {KeyCode::kKp3, kShift, Kind::kText, 0x5100},
      {KeyCode::kKpPeriod, 0, Kind::kKey, 0x5300},
      {KeyCode::kKpMinus, 0, Kind::kText, 0x4A00},
  });
}

// Breaks, full screen, and keys the BIOS has no code for.
TEST(BiosKeys, BreaksFullScreenAndKeysWithoutABiosCode) {
  ExpectBiosCodes({
      {KeyCode::kPause, kCtrl, Kind::kBreak, 0},
      {KeyCode::kC, kCtrl, Kind::kBreak, 0},
      {KeyCode::kReturn, kLeftAlt, Kind::kToggleFullscreen, 0},
      {KeyCode::kKpEnter, kRightAlt, Kind::kToggleFullscreen, 0},
      {KeyCode::kLshift, kShift, Kind::kNone, 0},
      {KeyCode::kPause, 0, Kind::kNone, 0},
  });
}

TEST(BiosKeys, TextReachesTheProgramInCodePage437) {
  struct Case {
    const char* text;
    std::uint8_t scan;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> keys;  // (character, scan)
  } cases[] = {
      {"a", 0x1E, {{'a', 0x1E}}},
      {"A", 0x1E, {{'A', 0x1E}}},
      {"\xC3\xB1", 0x27, {{0xA4, 0x27}}},          // ñ where a Spanish keyboard has it
      {"\xC3\xA9", 0x12, {{0x82, 0x12}}},          // é after a dead key, on the E key
      {"\xC2\xBF", 0x0C, {{0xA8, 0x0C}}},          // ¿
      {"\xC2\xA1", 0x0D, {{0xAD, 0x0D}}},          // ¡
      {"@", 0x03, {{'@', 0x03}}},                  // AltGr+2
      {"\xE2\x82\xAC", 0x12, {}},                  // € has no place in code page 437
      {"x\xC3\xB1", 0, {{'x', 0x2D}, {0xA4, 0}}},  // from an input method
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> got;
    for (const platform::KeyEntry& key : TextToKeys(c.text, c.scan)) {
      got.emplace_back(key.character, key.scan);
      EXPECT_FALSE(key.name.empty());
    }
    EXPECT_EQ(got, c.keys) << c.text;
  }
}

TEST(DomKeyCodes, NamesGiveTheKeysOfTheTable) {
  struct Case {
    const char* code;
    KeyCode key;
  } cases[] = {
      {"KeyA", KeyCode::kA},
      {"KeyZ", KeyCode::kZ},
      {"Digit0", KeyCode::k0},
      {"Digit1", KeyCode::k1},
      {"Enter", KeyCode::kReturn},
      {"Escape", KeyCode::kEscape},
      {"ArrowDown", KeyCode::kDown},
      {"PageDown", KeyCode::kPagedown},
      {"F10", KeyCode::kF10},
      {"Numpad7", KeyCode::kKp7},
      {"NumpadEnter", KeyCode::kKpEnter},
      {"IntlBackslash", KeyCode::kNonusbackslash},
      {"Pause", KeyCode::kPause},
      {"ShiftLeft", KeyCode::kLshift},
      {"MetaLeft", KeyCode::kLgui},
      {"", KeyCode::kNone},
      {"Unidentified", KeyCode::kNone},
      {"keya", KeyCode::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeFromDomCode(c.code), c.key) << c.code;
}

}  // namespace
}  // namespace host::keys
