// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Xlib's own error handler ends the process on any error that reaches it.
// An error about a window that has gone meanwhile (a race between a request
// and a window's end, ours or another client's) is no reason to end the
// program: it is said on standard error once and the run goes on.

namespace host::window {

// Installs the handler; only when SDL's video driver is X11.
void KeepGoingOnGoneWindows();

// Errors about `window` (ours: destroyed from outside, `xdotool
// windowclose`) are taken silently as the news that it has gone.
void WatchWindow(unsigned long window);
bool WatchedWindowGone();

}  // namespace host::window
