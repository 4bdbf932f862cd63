// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/host_keys.h"

#include <gtest/gtest.h>

#include "host/window/sdl_keys.h"

namespace host::window {
namespace {

TEST(HostKeys, PrintScreenAndPauseAreTheWindowsNotTheProgramsKeys) {
  struct Case {
    SDL_Scancode scancode;
    std::uint16_t mod;
    HostKey host;
  } cases[] = {
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, HostKey::kScreenshot},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_LALT, HostKey::kScreenshot},
      {SDL_SCANCODE_PAUSE, KMOD_NONE, HostKey::kToggleMute},
      {SDL_SCANCODE_PAUSE, KMOD_LCTRL, HostKey::kNone},  // the break
      {SDL_SCANCODE_F12, KMOD_NONE, HostKey::kNone},     // a BIOS key
      {SDL_SCANCODE_M, KMOD_LALT, HostKey::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostKeyOf(c.scancode, c.mod), c.host) << SDL_GetScancodeName(c.scancode);
    // A host key is never a key of the BIOS as well.
    if (c.host != HostKey::kNone) {
      EXPECT_EQ(TranslateKeyDown(c.scancode, c.mod).kind, keys::KeyAction::Kind::kNone);
    }
  }
}

}  // namespace
}  // namespace host::window
