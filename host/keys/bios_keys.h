// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key events as the PC keyboard BIOS gives them: one table of the
// normal, Shift, Ctrl and Alt codes of each physical key (scan code in the
// high byte, character in the low byte; character 0 for an extended key).
// Keys that type a character without Ctrl or Alt take it from the host's
// text input, so that other layouts reach the program in code page 437.
// Host-neutral: the window and the web host both translate through it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/keys/key_codes.h"
#include "platform/keyboard.h"

namespace host::keys {

struct KeyAction {
  enum class Kind {
    kNone,              // no BIOS key (a modifier alone, a key the BIOS had not)
    kKey,               // `key` as it is
    kText,              // the character comes as text input; `key.scan` is its scan code
    kTextOrKey,         // AltGr: text input if it gives any, else `key` (the Alt code)
    kBreak,             // Ctrl-Break, Ctrl-C
    kToggleFullscreen,  // Alt+Enter
  };
  Kind kind = Kind::kNone;
  platform::KeyEntry key;  // name filled in as a key-script token
};

// The key pressed at physical position `code` with modifiers `mods`
// (num_lock selects the keypad's digits).
KeyAction TranslateKeyDown(KeyCode code, Modifiers mods);

// The characters of a text-input event (UTF-8) as keys: those code page 437
// has, each with `scan` for the first (the key that typed it; 0: unknown)
// and the US scan code of the character for the others. Characters code
// page 437 lacks are dropped.
std::vector<platform::KeyEntry> TextToKeys(std::string_view utf8, std::uint8_t scan);

// What a key press puts in the buffer: its `action` with the text the host's
// text input gave with it (UTF-8; empty: none) and whether Ctrl or an Alt
// was held. A key the table does not know types its text alone (not with
// Ctrl or Alt); kText types the text with the key's scan code, kTextOrKey
// the text or else the key; kKey is the key. kBreak and kToggleFullscreen
// type nothing: they are the host's to handle.
std::vector<platform::KeyEntry> KeysTyped(KeyAction action, std::string_view text,
                                          bool ctrl_or_alt);

}  // namespace host::keys
