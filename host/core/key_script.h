// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key scripts: "down enter wait:500 a chr:1B ext:4D ctrl-break". Tokens are
// separated by blanks or commas; each gives one key, arriving at a moment of
// program time (keys before the first wait are typed ahead).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace host {

struct ScriptedKey {
  std::uint64_t at_us = 0;
  platform::KeyEntry key;
};

struct KeyScriptResult {
  std::vector<ScriptedKey> keys;
  std::string error;  // empty when the script is sound; else names the token
};

KeyScriptResult ParseKeyScript(std::string_view script);

// A key as a token ("down", "a", "chr:1B"), for keys that did not come from
// a script (the window's and terminal's keyboards).
std::string KeyTokenFor(std::uint8_t character, std::uint8_t scan);

// Types the keys of `keys` due by program time `now_us` into `keyboard`
// (the PC's buffer) as it has room, so that none is lost; `next` is the
// first key not yet typed, and the script's times count from program time
// `from_us`.
void FeedScript(const std::vector<ScriptedKey>& keys, std::size_t& next, std::uint64_t now_us,
                std::uint64_t from_us, platform::KeyboardBuffer& keyboard);

// The scan code of a printable character on a US keyboard, 0 when none.
std::uint8_t ScanCodeOfCharacter(std::uint8_t character);

}  // namespace host
