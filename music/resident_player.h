// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The resident music player: plays an HSC-Tracker module from memory on the
// OPL2, driven by the user timer tick. Its functions are the ones the reader
// calls: 0 start, 2 stop, 3 fade out.
#include <cstddef>
#include <cstdint>

#include "music/opl_emulator.h"

namespace music {

// Function 0: plays the module in `module` (`size` bytes, owned by the
// caller and kept until PlayerStop) from its beginning, repeating the order
// list endlessly; hooks the timer tick. The tick does not chain to the old one.
// A module that cannot be played (not an HSC module, nothing reachable in
// its order list) keeps the chip silent; the tick and the fade run all the same.
void PlayerStart(const std::uint8_t* module, std::uint32_t size);

// Function 2: unhooks the timer tick and clears the OPL registers.
void PlayerStop();

// Function 3: from the next tick on the volume falls by one 63rd of full per
// tick; the player runs on silently once it reaches 0.
void PlayerFade();

// The volume the player is at, 0..63 (63 = full), for tests and hosts.
int PlayerVolume();

// The emulator that the next PlayerStart sounds through (default: Nuked).
void SelectEmulator(OplEmulator emulator);
OplEmulator SelectedEmulator();

}  // namespace music

namespace music {

// Renders the next `frames` samples (mono 16-bit at kSampleRate) of what the
// chip plays now, scaled by the fade volume; zeros when no module sounds.
// The host calls it between timer ticks.
void PlayerRender(std::int16_t* out, std::size_t frames);

}  // namespace music
