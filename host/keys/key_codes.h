// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Physical keys by their USB HID usage (keyboard page), the numbering both
// SDL's scan codes and the DOM's KeyboardEvent.code names are built on, so
// that every host reaches the one BIOS key table with the same numbers.
#include <cstdint>
#include <string_view>

namespace host::keys {

enum class KeyCode : std::uint16_t {
  kNone = 0,
  kA = 0x04,
  kB,
  kC,
  kD,
  kE,
  kF,
  kG,
  kH,
  kI,
  kJ,
  kK,
  kL,
  kM,
  kN,
  kO,
  kP,
  kQ,
  kR,
  kS,
  kT,
  kU,
  kV,
  kW,
  kX,
  kY,
  kZ,
  k1 = 0x1E,
  k2,
  k3,
  k4,
  k5,
  k6,
  k7,
  k8,
  k9,
  k0,
  kReturn = 0x28,
  kEscape,
  kBackspace,
  kTab,
  kSpace,
  kMinus = 0x2D,
  kEquals,
  kLeftbracket,
  kRightbracket,
  kBackslash,
  kNonushash,
  kSemicolon = 0x33,
  kApostrophe,
  kGrave,
  kComma,
  kPeriod,
  kSlash,
  kF1 = 0x3A,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kPause = 0x48,
  kInsert,
  kHome,
  kPageup,
  kDelete,
  kEnd,
  kPagedown,
  kRight = 0x4F,
  kLeft,
  kDown,
  kUp,
  kKpDivide = 0x54,
  kKpMultiply,
  kKpMinus,
  kKpPlus,
  kKpEnter,
  kKp1 = 0x59,
  kKp2,
  kKp3,
  kKp4,
  kKp5,
  kKp6,
  kKp7,
  kKp8,
  kKp9,
  kKp0,
  kKpPeriod,
  kNonusbackslash = 0x64,
  kLctrl = 0xE0,
  kLshift,
  kLalt,
  kLgui,
  kRctrl,
  kRshift,
  kRalt,
  kRgui,
};

// The modifier state a key went down with.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool left_alt = false;
  bool right_alt = false;  // AltGr on many layouts
  bool num_lock = false;
};

// A DOM KeyboardEvent.code name ("KeyA", "ArrowDown", "Numpad7") as a key;
// kNone for names the table has no key for.
KeyCode KeyCodeFromDomCode(std::string_view code);

}  // namespace host::keys
