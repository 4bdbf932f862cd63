// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include "host/keys/key_codes.h"

namespace host::keys {

namespace {

// The names of the UI Events KeyboardEvent.code values for the keys of the
// BIOS table and the modifiers.
constexpr std::pair<std::string_view, KeyCode> kDomCodes[] = {
    {"Escape", KeyCode::kEscape},
    {"Digit1", KeyCode::k1},
    {"Digit2", KeyCode::k2},
    {"Digit3", KeyCode::k3},
    {"Digit4", KeyCode::k4},
    {"Digit5", KeyCode::k5},
    {"Digit6", KeyCode::k6},
    {"Digit7", KeyCode::k7},
    {"Digit8", KeyCode::k8},
    {"Digit9", KeyCode::k9},
    {"Digit0", KeyCode::k0},
    {"Minus", KeyCode::kMinus},
    {"Equal", KeyCode::kEquals},
    {"Backspace", KeyCode::kBackspace},
    {"Tab", KeyCode::kTab},
    {"BracketLeft", KeyCode::kLeftbracket},
    {"BracketRight", KeyCode::kRightbracket},
    {"Enter", KeyCode::kReturn},
    {"Semicolon", KeyCode::kSemicolon},
    {"Quote", KeyCode::kApostrophe},
    {"Backquote", KeyCode::kGrave},
    {"Backslash", KeyCode::kBackslash},
    {"IntlHash", KeyCode::kNonushash},
    {"Comma", KeyCode::kComma},
    {"Period", KeyCode::kPeriod},
    {"Slash", KeyCode::kSlash},
    {"Space", KeyCode::kSpace},
    {"IntlBackslash", KeyCode::kNonusbackslash},
    {"F1", KeyCode::kF1},
    {"F2", KeyCode::kF2},
    {"F3", KeyCode::kF3},
    {"F4", KeyCode::kF4},
    {"F5", KeyCode::kF5},
    {"F6", KeyCode::kF6},
    {"F7", KeyCode::kF7},
    {"F8", KeyCode::kF8},
    {"F9", KeyCode::kF9},
    {"F10", KeyCode::kF10},
    {"F11", KeyCode::kF11},
    {"F12", KeyCode::kF12},
    {"Pause", KeyCode::kPause},
    {"Insert", KeyCode::kInsert},
    {"Home", KeyCode::kHome},
    {"PageUp", KeyCode::kPageup},
    {"Delete", KeyCode::kDelete},
    {"End", KeyCode::kEnd},
    {"PageDown", KeyCode::kPagedown},
    {"ArrowRight", KeyCode::kRight},
    {"ArrowLeft", KeyCode::kLeft},
    {"ArrowDown", KeyCode::kDown},
    {"ArrowUp", KeyCode::kUp},
    {"NumpadDivide", KeyCode::kKpDivide},
    {"NumpadMultiply", KeyCode::kKpMultiply},
    {"NumpadSubtract", KeyCode::kKpMinus},
    {"NumpadAdd", KeyCode::kKpPlus},
    {"NumpadEnter", KeyCode::kKpEnter},
    {"Numpad1", KeyCode::kKp1},
    {"Numpad2", KeyCode::kKp2},
    {"Numpad3", KeyCode::kKp3},
    {"Numpad4", KeyCode::kKp4},
    {"Numpad5", KeyCode::kKp5},
    {"Numpad6", KeyCode::kKp6},
    {"Numpad7", KeyCode::kKp7},
    {"Numpad8", KeyCode::kKp8},
    {"Numpad9", KeyCode::kKp9},
    {"Numpad0", KeyCode::kKp0},
    {"NumpadDecimal", KeyCode::kKpPeriod},
    {"ControlLeft", KeyCode::kLctrl},
    {"ShiftLeft", KeyCode::kLshift},
    {"AltLeft", KeyCode::kLalt},
    {"MetaLeft", KeyCode::kLgui},
    {"ControlRight", KeyCode::kRctrl},
    {"ShiftRight", KeyCode::kRshift},
    {"AltRight", KeyCode::kRalt},
    {"MetaRight", KeyCode::kRgui},
};

}  // namespace

KeyCode KeyCodeFromDomCode(std::string_view code) {
  for (const auto& [name, key] : kDomCodes) {
    if (name == code) return key;
  }
  // The letter keys: "KeyA" to "KeyZ".
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::kA) + (code[3] - 'A'));
  }
  return KeyCode::kNone;
}

}  // namespace host::keys
