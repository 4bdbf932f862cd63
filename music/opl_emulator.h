// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The OPL2 emulators the player can sound through (three from AdPlug, and
// one of our own that every build has), and their names for a host option. Header-only, so that a
// host can parse the option without linking the player.
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/machine.h"

namespace music {

// The rate all emulators run at: the chip's own, its 14.318 MHz clock / 288.
inline constexpr int kSampleRate = 49716;

// The choice is the machine's (platform/machine.h).
using OplEmulator = platform::OplEmulator;
inline constexpr OplEmulator kDefaultOplEmulator = platform::kDefaultOplEmulator;

inline constexpr std::array<std::pair<OplEmulator, std::string_view>, 4> kOplEmulatorNames = {{
    {OplEmulator::kNuked, "nuked"},
    {OplEmulator::kDosBox, "dosbox"},
    {OplEmulator::kMame, "mame"},
    {OplEmulator::kPortable, "portable"},
}};

inline std::string_view OplEmulatorName(OplEmulator emulator) {
  for (const auto& [e, name] : kOplEmulatorNames) {
    if (e == emulator) return name;
  }
  return "nuked";
}

inline std::optional<OplEmulator> OplEmulatorFromName(std::string_view name) {
  for (const auto& [e, n] : kOplEmulatorNames) {
    if (n == name) return e;
  }
  return std::nullopt;
}

}  // namespace music
