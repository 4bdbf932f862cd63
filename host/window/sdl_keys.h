// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SDL's key events as the host-neutral BIOS key table sees them.
#include <SDL_keyboard.h>

#include <cstdint>

#include "host/keys/bios_keys.h"

namespace host::window {

// The BIOS key for SDL scan code `scancode` with SDL modifiers `mod`.
keys::KeyAction TranslateKeyDown(SDL_Scancode scancode, std::uint16_t mod);

}  // namespace host::window
