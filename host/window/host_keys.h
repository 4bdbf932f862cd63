// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's own keys: keys the BIOS never put in the keyboard buffer, so
// that no program of the PC reads them. Print Screen ran the BIOS's print
// screen and Pause held the machine; here they take a screenshot and switch
// the sound off and on. Alt+Enter (full screen) is in the BIOS key table.
#include <SDL_keyboard.h>

#include <cstdint>

namespace host::window {

enum class HostKey { kNone, kScreenshot, kToggleMute };

// The host key at `scancode` with modifiers `mod`; Ctrl+Pause is the break,
// not a host key.
HostKey HostKeyOf(SDL_Scancode scancode, std::uint16_t mod);

}  // namespace host::window
