// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/keys/bios_keys.h"

#include "host/core/key_script.h"
#include "platform/cp437.h"

namespace host::keys {

namespace {

// One physical key: its BIOS words (scan << 8 | character) unshifted, with
// Shift, Ctrl and Alt; 0 where the BIOS gives nothing. `types` marks keys
// that type a character unshifted and with Shift (taken from text input).
struct KeyRow {
  KeyCode code;
  std::uint16_t normal, shift, ctrl, alt;
  bool types;
};

// The codes of an AT keyboard BIOS with the 101/102-key keyboard. Alt with a
// letter, with ] and with = gives the key's own scan code as an extended
// key (1Bh and 0Dh are what the reader's menu and viewer take as Esc and
// Enter).
constexpr KeyRow kKeys[] = {
    {KeyCode::kEscape, 0x011B, 0x011B, 0x011B, 0x0100, false},
    {KeyCode::k1, 0x0231, 0x0221, 0, 0x7800, true},
    {KeyCode::k2, 0x0332, 0x0340, 0x0300, 0x7900, true},
    {KeyCode::k3, 0x0433, 0x0423, 0, 0x7A00, true},
    {KeyCode::k4, 0x0534, 0x0524, 0, 0x7B00, true},
    {KeyCode::k5, 0x0635, 0x0625, 0, 0x7C00, true},
    {KeyCode::k6, 0x0736, 0x075E, 0x071E, 0x7D00, true},
    {KeyCode::k7, 0x0837, 0x0826, 0, 0x7E00, true},
    {KeyCode::k8, 0x0938, 0x092A, 0, 0x7F00, true},
    {KeyCode::k9, 0x0A39, 0x0A28, 0, 0x8000, true},
    {KeyCode::k0, 0x0B30, 0x0B29, 0, 0x8100, true},
    {KeyCode::kMinus, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, true},
    {KeyCode::kEquals, 0x0D3D, 0x0D2B, 0, 0x0D00, true},
    {KeyCode::kBackspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00, false},
    {KeyCode::kTab, 0x0F09, 0x0F00, 0x9400, 0xA500, false},
    {KeyCode::kQ, 0x1071, 0x1051, 0x1011, 0x1000, true},
    {KeyCode::kW, 0x1177, 0x1157, 0x1117, 0x1100, true},
    {KeyCode::kE, 0x1265, 0x1245, 0x1205, 0x1200, true},
    {KeyCode::kR, 0x1372, 0x1352, 0x1312, 0x1300, true},
    {KeyCode::kT, 0x1474, 0x1454, 0x1414, 0x1400, true},
    {KeyCode::kY, 0x1579, 0x1559, 0x1519, 0x1500, true},
    {KeyCode::kU, 0x1675, 0x1655, 0x1615, 0x1600, true},
    {KeyCode::kI, 0x1769, 0x1749, 0x1709, 0x1700, true},
    {KeyCode::kO, 0x186F, 0x184F, 0x180F, 0x1800, true},
    {KeyCode::kP, 0x1970, 0x1950, 0x1910, 0x1900, true},
    {KeyCode::kLeftbracket, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00, true},
    {KeyCode::kRightbracket, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00, true},
    {KeyCode::kReturn, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00, false},
    {KeyCode::kA, 0x1E61, 0x1E41, 0x1E01, 0x1E00, true},
    {KeyCode::kS, 0x1F73, 0x1F53, 0x1F13, 0x1F00, true},
    {KeyCode::kD, 0x2064, 0x2044, 0x2004, 0x2000, true},
    {KeyCode::kF, 0x2166, 0x2146, 0x2106, 0x2100, true},
    {KeyCode::kG, 0x2267, 0x2247, 0x2207, 0x2200, true},
    {KeyCode::kH, 0x2368, 0x2348, 0x2308, 0x2300, true},
    {KeyCode::kJ, 0x246A, 0x244A, 0x240A, 0x2400, true},
    {KeyCode::kK, 0x256B, 0x254B, 0x250B, 0x2500, true},
    {KeyCode::kL, 0x266C, 0x264C, 0x260C, 0x2600, true},
    {KeyCode::kSemicolon, 0x273B, 0x273A, 0, 0x2700, true},
    {KeyCode::kApostrophe, 0x2827, 0x2822, 0, 0x2800, true},
    {KeyCode::kGrave, 0x2960, 0x297E, 0, 0x2900, true},
    {KeyCode::kBackslash, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, true},
    {KeyCode::kNonushash, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, true},
    {KeyCode::kZ, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00, true},
    {KeyCode::kX, 0x2D78, 0x2D58, 0x2D18, 0x2D00, true},
    {KeyCode::kC, 0x2E63, 0x2E43, 0x2E03, 0x2E00, true},
    {KeyCode::kV, 0x2F76, 0x2F56, 0x2F16, 0x2F00, true},
    {KeyCode::kB, 0x3062, 0x3042, 0x3002, 0x3000, true},
    {KeyCode::kN, 0x316E, 0x314E, 0x310E, 0x3100, true},
    {KeyCode::kM, 0x326D, 0x324D, 0x320D, 0x3200, true},
    {KeyCode::kComma, 0x332C, 0x333C, 0, 0x3300, true},
    {KeyCode::kPeriod, 0x342E, 0x343E, 0, 0x3400, true},
    {KeyCode::kSlash, 0x352F, 0x353F, 0, 0x3500, true},
    {KeyCode::kSpace, 0x3920, 0x3920, 0x3920, 0x3920, true},
    {KeyCode::kNonusbackslash, 0x565C, 0x567C, 0, 0, true},
    {KeyCode::kF1, 0x3B00, 0x5400, 0x5E00, 0x6800, false},
    {KeyCode::kF2, 0x3C00, 0x5500, 0x5F00, 0x6900, false},
    {KeyCode::kF3, 0x3D00, 0x5600, 0x6000, 0x6A00, false},
    {KeyCode::kF4, 0x3E00, 0x5700, 0x6100, 0x6B00, false},
    {KeyCode::kF5, 0x3F00, 0x5800, 0x6200, 0x6C00, false},
    {KeyCode::kF6, 0x4000, 0x5900, 0x6300, 0x6D00, false},
    {KeyCode::kF7, 0x4100, 0x5A00, 0x6400, 0x6E00, false},
    {KeyCode::kF8, 0x4200, 0x5B00, 0x6500, 0x6F00, false},
    {KeyCode::kF9, 0x4300, 0x5C00, 0x6600, 0x7000, false},
    {KeyCode::kF10, 0x4400, 0x5D00, 0x6700, 0x7100, false},
    {KeyCode::kF11, 0x8500, 0x8700, 0x8900, 0x8B00, false},
    {KeyCode::kF12, 0x8600, 0x8800, 0x8A00, 0x8C00, false},
    {KeyCode::kHome, 0x4700, 0x4700, 0x7700, 0x9700, false},
    {KeyCode::kUp, 0x4800, 0x4800, 0x8D00, 0x9800, false},
    {KeyCode::kPageup, 0x4900, 0x4900, 0x8400, 0x9900, false},
    {KeyCode::kLeft, 0x4B00, 0x4B00, 0x7300, 0x9B00, false},
    {KeyCode::kRight, 0x4D00, 0x4D00, 0x7400, 0x9D00, false},
    {KeyCode::kEnd, 0x4F00, 0x4F00, 0x7500, 0x9F00, false},
    {KeyCode::kDown, 0x5000, 0x5000, 0x9100, 0xA000, false},
    {KeyCode::kPagedown, 0x5100, 0x5100, 0x7600, 0xA100, false},
    {KeyCode::kInsert, 0x5200, 0x5200, 0x9200, 0xA200, false},
    {KeyCode::kDelete, 0x5300, 0x5300, 0x9300, 0xA300, false},
    // The keypad's grey keys, as function 00h of int 16h reads them.
    {KeyCode::kKpDivide, 0x352F, 0x352F, 0x9500, 0xA400, true},
    {KeyCode::kKpMultiply, 0x372A, 0x372A, 0x9600, 0x3700, true},
    {KeyCode::kKpMinus, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00, true},
    {KeyCode::kKpPlus, 0x4E2B, 0x4E2B, 0x9000, 0x4E00, true},
    {KeyCode::kKpEnter, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600, false},
};

// The keypad's digit keys: navigation without Num Lock, digits with it.
struct KeypadRow {
  KeyCode code;
  std::uint16_t navigation, digit, ctrl;
};

constexpr KeypadRow kKeypad[] = {
    {KeyCode::kKp7, 0x4700, 0x4737, 0x7700},      {KeyCode::kKp8, 0x4800, 0x4838, 0x8D00},
    {KeyCode::kKp9, 0x4900, 0x4939, 0x8400},      {KeyCode::kKp4, 0x4B00, 0x4B34, 0x7300},
    {KeyCode::kKp5, 0x4C00, 0x4C35, 0x8F00},      {KeyCode::kKp6, 0x4D00, 0x4D36, 0x7400},
    {KeyCode::kKp1, 0x4F00, 0x4F31, 0x7500},      {KeyCode::kKp2, 0x5000, 0x5032, 0x9100},
    {KeyCode::kKp3, 0x5100, 0x5133, 0x7600},      {KeyCode::kKp0, 0x5200, 0x5230, 0x9200},
    {KeyCode::kKpPeriod, 0x5300, 0x532E, 0x9300},
};

platform::KeyEntry EntryOf(std::uint16_t word) {
  platform::KeyEntry key;
  key.character = static_cast<std::uint8_t>(word & 0xFF);
  key.scan = static_cast<std::uint8_t>(word >> 8);
  key.name = KeyTokenFor(key.character, key.scan);
  return key;
}

KeyAction Key(std::uint16_t word) {
  if (word == 0) return {};
  return {KeyAction::Kind::kKey, EntryOf(word)};
}

KeyAction Text(std::uint16_t word) {
  KeyAction action{KeyAction::Kind::kText, {}};
  action.key.scan = static_cast<std::uint8_t>(word >> 8);
  return action;
}

}  // namespace

KeyAction TranslateKeyDown(KeyCode code, Modifiers mods) {
  const bool ctrl = mods.ctrl;
  const bool left_alt = mods.left_alt;
  const bool right_alt = mods.right_alt;
  const bool alt = left_alt || right_alt;
  const bool shift = mods.shift;

  if (ctrl && (code == KeyCode::kPause || code == KeyCode::kC)) {
    return {KeyAction::Kind::kBreak, {}};
  }
  if (alt && (code == KeyCode::kReturn || code == KeyCode::kKpEnter)) {
    return {KeyAction::Kind::kToggleFullscreen, {}};
  }

  for (const KeypadRow& row : kKeypad) {
    if (row.code != code) continue;
    if (alt) return {};  // Alt + keypad digits composes a code: not kept
    if (ctrl) return Key(row.ctrl);
    // Shift inverts Num Lock, as on the PC.
    if (mods.num_lock != shift) return Text(row.digit);
    return Key(row.navigation);
  }

  for (const KeyRow& row : kKeys) {
    if (row.code != code) continue;
    // Alt over Ctrl over Shift, as the BIOS decides.
    if (left_alt) return Key(row.alt);
    if (ctrl) return Key(row.ctrl);
    if (right_alt) {
      // Right Alt is AltGr on many layouts: a character when it types one.
      if (!row.types) return Key(row.alt);
      KeyAction action = Key(row.alt);
      action.kind = KeyAction::Kind::kTextOrKey;
      if (action.key.scan == 0) action.key.scan = static_cast<std::uint8_t>(row.normal >> 8);
      return action;
    }
    if (row.types) return Text(shift ? row.shift : row.normal);
    return Key(shift ? row.shift : row.normal);
  }
  return {};
}

std::vector<platform::KeyEntry> TextToKeys(std::string_view utf8, std::uint8_t scan) {
  std::vector<platform::KeyEntry> keys;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    if (length == 0 || i + length > utf8.size()) break;  // not UTF-8: the rest is dropped
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    i += valid ? length : 1;
    if (!valid) continue;
    const int byte = platform::UnicodeToCp437(cp);
    if (byte <= 0) continue;  // not in code page 437 (or NUL, which starts an extended key)
    platform::KeyEntry key;
    key.character = static_cast<std::uint8_t>(byte);
    key.scan = keys.empty() && scan != 0 ? scan : ScanCodeOfCharacter(key.character);
    key.name = KeyTokenFor(key.character, key.scan);
    keys.push_back(std::move(key));
  }
  return keys;
}

std::vector<platform::KeyEntry> KeysTyped(KeyAction action, std::string_view text,
                                          bool ctrl_or_alt) {
  switch (action.kind) {
    case KeyAction::Kind::kNone:
      // A key of another country's keyboard: the character alone.
      if (ctrl_or_alt) return {};
      return TextToKeys(text, 0);
    case KeyAction::Kind::kText:
      return TextToKeys(text, action.key.scan);
    case KeyAction::Kind::kTextOrKey:
      if (!text.empty()) return TextToKeys(text, action.key.scan);
      return {std::move(action.key)};
    case KeyAction::Kind::kKey:
      return {std::move(action.key)};
    case KeyAction::Kind::kBreak:
    case KeyAction::Kind::kToggleFullscreen:
      break;
  }
  return {};
}

}  // namespace host::keys
