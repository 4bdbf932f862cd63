// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/sdl_keys.h"

namespace host::window {

// SDL's scan codes are the USB HID usages the key table is numbered by.
static_assert(SDL_SCANCODE_A == static_cast<int>(keys::KeyCode::kA));
static_assert(SDL_SCANCODE_RETURN == static_cast<int>(keys::KeyCode::kReturn));
static_assert(SDL_SCANCODE_F12 == static_cast<int>(keys::KeyCode::kF12));
static_assert(SDL_SCANCODE_UP == static_cast<int>(keys::KeyCode::kUp));
static_assert(SDL_SCANCODE_KP_PERIOD == static_cast<int>(keys::KeyCode::kKpPeriod));
static_assert(SDL_SCANCODE_NONUSBACKSLASH == static_cast<int>(keys::KeyCode::kNonusbackslash));

keys::KeyAction TranslateKeyDown(SDL_Scancode scancode, std::uint16_t mod) {
  keys::Modifiers mods;
  mods.shift = mod & KMOD_SHIFT;
  mods.ctrl = mod & KMOD_CTRL;
  mods.left_alt = mod & KMOD_LALT;
  mods.right_alt = mod & KMOD_RALT;
  mods.num_lock = mod & KMOD_NUM;
  return keys::TranslateKeyDown(static_cast<keys::KeyCode>(scancode), mods);
}

}  // namespace host::window
