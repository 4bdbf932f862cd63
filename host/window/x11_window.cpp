// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace host::window {

namespace {

// The CARDINAL list of `property` on `window`, at most `count` of them;
// how many it had.
int Cardinals(Display* display, Window window, const char* property, long* values, int count) {
  const Atom atom = XInternAtom(display, property, True);
  if (atom == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, atom, 0, count, False, AnyPropertyType, &type, &format,
                         &items, &after, &data) != Success ||
      data == nullptr) {
    return 0;
  }
  int got = 0;
  if (format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    for (; got < count && static_cast<unsigned long>(got) < items; ++got) values[got] = longs[got];
  }
  XFree(data);
  return got;
}

}  // namespace

X11Probe::X11Probe() : display_(XOpenDisplay(nullptr)) {}

X11Probe::~X11Probe() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

X11Window X11Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  X11Window x11;
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return x11;
  x11.display = info.info.x11.display;
  x11.window = info.info.x11.window;
  x11.fd = ConnectionNumber(info.info.x11.display);
  return x11;
}

bool HasWindowManager(const X11Window& x11) {
  auto* display = static_cast<Display*>(x11.display);
  long check = 0;
  if (Cardinals(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", &check, 1) != 1) {
    return false;
  }
  // The check window names itself too, unless it is a stale property of a
  // window manager that has gone.
  long self = 0;
  return Cardinals(display, static_cast<Window>(check), "_NET_SUPPORTING_WM_CHECK", &self, 1) ==
             1 &&
         self == check;
}

bool RequestFrameExtents(const X11Window& x11, int timeout_ms, Frame* frame) {
  auto* display = static_cast<Display*>(x11.display);
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = x11.window;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    long extents[4] = {};
    if (Cardinals(display, x11.window, "_NET_FRAME_EXTENTS", extents, 4) == 4) {
      *frame = Frame{static_cast<int>(extents[0]), static_cast<int>(extents[1]),
                     static_cast<int>(extents[2]), static_cast<int>(extents[3])};
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // The answer is a property change on the window: wait for the
    // connection to have something, a few milliseconds at a time (SDL
    // reads the events themselves later).
    struct pollfd pfd {
      x11.fd, POLLIN, 0
    };
    ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 5)));
  }
}

void SyncX11(const X11Window& x11) {
  XSync(static_cast<Display*>(x11.display), False);
}

void DestroyWatch::Start(const X11Window& x11) {
  Stop();
  Display* own = XOpenDisplay(DisplayString(static_cast<Display*>(x11.display)));
  if (own == nullptr) return;
  XSelectInput(own, x11.window, StructureNotifyMask);
  XFlush(own);
  display_ = own;
  window_ = x11.window;
  fd_ = ConnectionNumber(own);
  destroyed_ = false;
}

void DestroyWatch::Stop() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
  display_ = nullptr;
  fd_ = -1;
}

bool DestroyWatch::Destroyed() {
  auto* display = static_cast<Display*>(display_);
  while (display != nullptr && !destroyed_ && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    destroyed_ = event.type == DestroyNotify && event.xdestroywindow.window == window_;
  }
  return destroyed_;
}

void LetGoOfGoneWindow(const X11Window& x11) {
  XEvent event{};
  event.xunmap.type = UnmapNotify;
  event.xunmap.send_event = True;
  event.xunmap.display = static_cast<Display*>(x11.display);
  event.xunmap.event = x11.window;
  event.xunmap.window = x11.window;
  XPutBackEvent(static_cast<Display*>(x11.display), &event);
}

}  // namespace host::window
