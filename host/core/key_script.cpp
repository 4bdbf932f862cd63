// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/key_script.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace host {

namespace {

struct NamedKey {
  const char* name;
  std::uint8_t character;
  std::uint8_t scan;
};

constexpr NamedKey kNamedKeys[] = {
    {"enter", 13, 0x1C},    {"esc", 27, 0x01}, {"space", 32, 0x39}, {"tab", 9, 0x0F},
    {"backspace", 8, 0x0E}, {"up", 0, 0x48},   {"down", 0, 0x50},   {"left", 0, 0x4B},
    {"right", 0, 0x4D},     {"home", 0, 0x47}, {"end", 0, 0x4F},    {"pgup", 0, 0x49},
    {"pgdn", 0, 0x51},      {"ins", 0, 0x52},  {"del", 0, 0x53},    {"f1", 0, 0x3B},
    {"f2", 0, 0x3C},        {"f3", 0, 0x3D},   {"f4", 0, 0x3E},     {"f5", 0, 0x3F},
    {"f6", 0, 0x40},        {"f7", 0, 0x41},   {"f8", 0, 0x42},     {"f9", 0, 0x43},
    {"f10", 0, 0x44},
};

// US layout: the scan code of each printable character, unshifted and shifted.
constexpr std::string_view kRows[] = {
    "1234567890-=", "!@#$%^&*()_+",   // scan 02h..0Dh
    "qwertyuiop[]", "QWERTYUIOP{}",   // 10h..1Bh
    "asdfghjkl;'`", "ASDFGHJKL:\"~",  // 1Eh..29h
    "zxcvbnm,./",   "ZXCVBNM<>?",     // 2Ch..35h
};
constexpr std::uint8_t kRowScan[] = {0x02, 0x02, 0x10, 0x10, 0x1E, 0x1E, 0x2C, 0x2C};

std::optional<std::uint64_t> ParseNumber(std::string_view text, int base) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::uint8_t ScanCodeOfCharacter(std::uint8_t character) {
  if (character == ' ') return 0x39;
  if (character == '\\' || character == '|') return 0x2B;
  for (std::size_t r = 0; r < std::size(kRows); ++r) {
    auto at = kRows[r].find(static_cast<char>(character));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kRowScan[r] + at);
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.character != 0 && key.character == character) return key.scan;
  }
  return 0;
}

std::string KeyTokenFor(std::uint8_t character, std::uint8_t scan) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.character == character && key.scan == scan) return key.name;
  }
  char hex[8];
  if (character == 0) {
    std::snprintf(hex, sizeof hex, "ext:%02X", scan);
    return hex;
  }
  if (character > 32 && character < 127 && character != ',') {
    return std::string(1, static_cast<char>(character));
  }
  std::snprintf(hex, sizeof hex, "chr:%02X", character);
  return hex;
}

KeyScriptResult ParseKeyScript(std::string_view script) {
  KeyScriptResult result;
  std::uint64_t at_us = 0;
  std::size_t i = 0;
  auto is_separator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n'; };
  while (i < script.size()) {
    if (is_separator(script[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < script.size() && !is_separator(script[end])) ++end;
    std::string_view token = script.substr(i, end - i);
    i = end;

    auto bad = [&](const char* why) {
      result.error = "bad key script token \"" + std::string(token) + "\": " + why;
      result.keys.clear();
      return result;
    };
    platform::KeyEntry key;
    key.name = std::string(token);
    if (token.starts_with("wait:")) {
      auto ms = ParseNumber(token.substr(5), 10);
      if (!ms || *ms > 24ull * 3600 * 1000) return bad("wait needs milliseconds, e.g. wait:500");
      at_us += *ms * 1000;
      continue;
    }
    if (token == "ctrl-break") {
      key.is_break = true;
    } else if (token.starts_with("chr:") || token.starts_with("ext:")) {
      auto value = ParseNumber(token.substr(4), 16);
      if (!value || *value > 0xFF || token.size() > 6)
        return bad("needs two hex digits, e.g. chr:1B");
      if (token[0] == 'c') {
        if (*value == 0) return bad("character 00 is how an extended key starts: use ext:HH");
        key.character = static_cast<std::uint8_t>(*value);
        key.scan = ScanCodeOfCharacter(key.character);
      } else {
        key.scan = static_cast<std::uint8_t>(*value);
      }
    } else if (token.size() == 1 && token[0] > 32 && token[0] < 127) {
      key.character = static_cast<std::uint8_t>(token[0]);
      key.scan = ScanCodeOfCharacter(key.character);
    } else {
      const NamedKey* found = nullptr;
      for (const NamedKey& named : kNamedKeys) {
        if (token == named.name) found = &named;
      }
      if (!found) return bad("unknown key (see --help for the key names)");
      key.character = found->character;
      key.scan = found->scan;
    }
    result.keys.push_back({at_us, std::move(key)});
  }
  return result;
}

void FeedScript(const std::vector<ScriptedKey>& keys, std::size_t& next, std::uint64_t now_us,
                std::uint64_t from_us, platform::KeyboardBuffer& keyboard) {
  while (next < keys.size() && keys[next].at_us + from_us <= now_us && !keyboard.Full()) {
    keyboard.Push(keys[next].key);
    ++next;
  }
}

}  // namespace host
