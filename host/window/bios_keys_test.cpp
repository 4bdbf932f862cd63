#include "host/window/bios_keys.h"

#include <gtest/gtest.h>

namespace host::window {
namespace {

using Kind = KeyAction::Kind;

TEST(BiosKeys, KeysWithModifiersGiveTheBiosCodes) {
  struct Case {
    SDL_Scancode scancode;
    std::uint16_t mod;
    Kind kind;
    std::uint16_t word;  // scan << 8 | character (for kText: the scan code alone)
  } cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_NONE, Kind::kKey, 0x1C0D},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, Kind::kKey, 0x1C0D},
      {SDL_SCANCODE_RETURN, KMOD_LCTRL, Kind::kKey, 0x1C0A},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, Kind::kKey, 0x011B},
      {SDL_SCANCODE_BACKSPACE, KMOD_NONE, Kind::kKey, 0x0E08},
      {SDL_SCANCODE_BACKSPACE, KMOD_RCTRL, Kind::kKey, 0x0E7F},
      {SDL_SCANCODE_TAB, KMOD_NONE, Kind::kKey, 0x0F09},
      {SDL_SCANCODE_TAB, KMOD_LSHIFT, Kind::kKey, 0x0F00},
      {SDL_SCANCODE_UP, KMOD_NONE, Kind::kKey, 0x4800},
      {SDL_SCANCODE_DOWN, KMOD_RSHIFT, Kind::kKey, 0x5000},
      {SDL_SCANCODE_LEFT, KMOD_LCTRL, Kind::kKey, 0x7300},
      {SDL_SCANCODE_RIGHT, KMOD_NONE, Kind::kKey, 0x4D00},
      {SDL_SCANCODE_HOME, KMOD_NONE, Kind::kKey, 0x4700},
      {SDL_SCANCODE_END, KMOD_NONE, Kind::kKey, 0x4F00},
      {SDL_SCANCODE_PAGEUP, KMOD_NONE, Kind::kKey, 0x4900},
      {SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, Kind::kKey, 0x7600},
      {SDL_SCANCODE_INSERT, KMOD_NONE, Kind::kKey, 0x5200},
      {SDL_SCANCODE_DELETE, KMOD_NONE, Kind::kKey, 0x5300},
      {SDL_SCANCODE_F1, KMOD_NONE, Kind::kKey, 0x3B00},
      {SDL_SCANCODE_F10, KMOD_NONE, Kind::kKey, 0x4400},
      {SDL_SCANCODE_F1, KMOD_LSHIFT, Kind::kKey, 0x5400},
      {SDL_SCANCODE_F5, KMOD_LCTRL, Kind::kKey, 0x6200},
      {SDL_SCANCODE_F10, KMOD_LALT, Kind::kKey, 0x7100},
      // Alt + letter, ], = : extended keys with the key's own scan code.
      {SDL_SCANCODE_X, KMOD_LALT, Kind::kKey, 0x2D00},
      {SDL_SCANCODE_RIGHTBRACKET, KMOD_LALT, Kind::kKey, 0x1B00},
      {SDL_SCANCODE_EQUALS, KMOD_LALT, Kind::kKey, 0x0D00},
      {SDL_SCANCODE_1, KMOD_LALT, Kind::kKey, 0x7800},
      // Alt wins over Ctrl and Shift; Ctrl over Shift.
      {SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL | KMOD_LSHIFT, Kind::kKey, 0x1E00},
      {SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LSHIFT, Kind::kKey, 0x1E01},
      {SDL_SCANCODE_Z, KMOD_LCTRL, Kind::kKey, 0x2C1A},
      {SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, Kind::kKey, 0x1A1B},
      {SDL_SCANCODE_6, KMOD_LCTRL, Kind::kKey, 0x071E},
      {SDL_SCANCODE_2, KMOD_LCTRL, Kind::kKey, 0x0300},
      {SDL_SCANCODE_1, KMOD_LCTRL, Kind::kNone, 0},
      // Typing keys take their character from text input.
      {SDL_SCANCODE_A, KMOD_NONE, Kind::kText, 0x1E00},
      {SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_CAPS, Kind::kText, 0x1E00},
      {SDL_SCANCODE_SEMICOLON, KMOD_NONE, Kind::kText, 0x2700},
      {SDL_SCANCODE_SPACE, KMOD_NONE, Kind::kText, 0x3900},
      {SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, Kind::kText, 0x5600},
      // Right Alt may be AltGr: text when it types any, else the Alt code.
      {SDL_SCANCODE_2, KMOD_RALT, Kind::kTextOrKey, 0x7900},
      {SDL_SCANCODE_Q, KMOD_RALT, Kind::kTextOrKey, 0x1000},
      {SDL_SCANCODE_F2, KMOD_RALT, Kind::kKey, 0x6900},
      // The keypad: Num Lock (or Shift without it) gives digits.
      {SDL_SCANCODE_KP_8, KMOD_NONE, Kind::kKey, 0x4800},
      {SDL_SCANCODE_KP_8, KMOD_NUM, Kind::kText, 0x4800},
      {SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, Kind::kKey, 0x4800},
      {SDL_SCANCODE_KP_3, KMOD_LSHIFT, Kind::kText, 0x5100},
      {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, Kind::kKey, 0x5300},
      {SDL_SCANCODE_KP_MINUS, KMOD_NONE, Kind::kText, 0x4A00},
      // Breaks, full screen, and keys the BIOS has no code for.
      {SDL_SCANCODE_PAUSE, KMOD_LCTRL, Kind::kBreak, 0},
      {SDL_SCANCODE_C, KMOD_RCTRL, Kind::kBreak, 0},
      {SDL_SCANCODE_RETURN, KMOD_LALT, Kind::kToggleFullscreen, 0},
      {SDL_SCANCODE_KP_ENTER, KMOD_RALT, Kind::kToggleFullscreen, 0},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, Kind::kNone, 0},
      {SDL_SCANCODE_PAUSE, KMOD_NONE, Kind::kNone, 0},
  };
  for (const Case& c : cases) {
    const KeyAction action = TranslateKeyDown(c.scancode, c.mod);
    const std::string what =
        std::string(SDL_GetScancodeName(c.scancode)) + " mod " + std::to_string(c.mod);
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

}  // namespace
}  // namespace host::window
