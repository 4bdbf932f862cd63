// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/host_keys.h"

namespace host::window {

HostKey HostKeyOf(SDL_Scancode scancode, std::uint16_t mod) {
  if (scancode == SDL_SCANCODE_PRINTSCREEN) return HostKey::kScreenshot;
  if (scancode == SDL_SCANCODE_PAUSE && !(mod & KMOD_CTRL)) return HostKey::kToggleMute;
  return HostKey::kNone;
}

}  // namespace host::window
