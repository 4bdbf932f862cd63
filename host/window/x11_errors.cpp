// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/x11_errors.h"

#include <X11/Xlib.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace host::window {
namespace {

XErrorHandler previous_handler = nullptr;
bool said = false;
XID watched = 0;
bool watched_gone = false;

int OnXError(Display* display, XErrorEvent* event) {
  if (watched != 0 && event->resourceid == watched) {
    watched_gone = true;
    return 0;
  }
  if (event->error_code == BadWindow) {
    if (!said) {
      std::fprintf(stderr, "window: the X server reported a window already gone (request %d)\n",
                   event->request_code);
      said = true;
    }
    return 0;
  }
  return previous_handler ? previous_handler(display, event) : 0;
}

}  // namespace

void WatchWindow(unsigned long window) {
  watched = window;
  watched_gone = false;
}

bool WatchedWindowGone() {
  return watched_gone;
}

void KeepGoingOnGoneWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  XErrorHandler old = XSetErrorHandler(OnXError);
  if (old != OnXError) previous_handler = old;
}

}  // namespace host::window
