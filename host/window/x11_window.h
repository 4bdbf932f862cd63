// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What SDL 2 does not tell of an X11 window: the frame a window manager will
// put around it before it is mapped, whether a window manager runs at all
// (without one nobody honours a full-screen request), and the connection's
// file descriptor, so that the event wait can also watch a wake-up of our
// own (SDL's wake-up is an X event sent to the window, which goes nowhere
// once the window is destroyed from outside).
#include <SDL.h>

namespace host::window {

struct X11Window {
  int fd = -1;               // the connection; -1: not X11
  unsigned long window = 0;  // the window's XID
  void* display = nullptr;   // Display*
};

// A connection to the X server named by DISPLAY, made before SDL starts its
// video (a start of SDL's that fails leaves the session bus's memory behind,
// which the leak checker reports) and held until SDL has connected: an X
// server whose last client leaves resets, and refuses connections meanwhile.
class X11Probe {
 public:
  X11Probe();
  ~X11Probe();
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;
  bool answered() const { return display_ != nullptr; }

 private:
  void* display_ = nullptr;
};

// The window's X11 handles; fd -1 when SDL's driver is not X11.
X11Window X11Of(SDL_Window* window);

// Whether a window manager runs (_NET_SUPPORTING_WM_CHECK on the root).
bool HasWindowManager(const X11Window& x11);

struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};
// The frame the window manager will put around the window, asked before it
// is mapped (_NET_REQUEST_FRAME_EXTENTS) and waited for up to `timeout_ms`;
// false when it does not answer.
bool RequestFrameExtents(const X11Window& x11, int timeout_ms, Frame* frame);

// Waits until the X server has done what was asked, its errors handled.
void SyncX11(const X11Window& x11);

// A connection of our own that hears of the window's destruction (SDL 2
// drops the DestroyNotify of a window destroyed from outside).
class DestroyWatch {
 public:
  DestroyWatch() = default;
  ~DestroyWatch() { Stop(); }
  DestroyWatch(const DestroyWatch&) = delete;
  DestroyWatch& operator=(const DestroyWatch&) = delete;

  void Start(const X11Window& x11);
  void Stop();
  int fd() const { return fd_; }  // -1 when not watching
  // Reads what came; true once the window was destroyed.
  bool Destroyed();

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
  int fd_ = -1;
  bool destroyed_ = false;
};

// Before SDL destroys a window that is already gone: SDL waits for its
// UnmapNotify, which would never come.
void LetGoOfGoneWindow(const X11Window& x11);

}  // namespace host::window
