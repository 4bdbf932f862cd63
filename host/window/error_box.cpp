// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/error_box.h"

#include <SDL.h>

namespace host::window {

void ShowErrorBox(const std::string& title, const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace host::window
