// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGPIPE end a run in every host. The handler only notes
// the signal and writes a byte on a pipe that wakes whatever wait the host is
// in; the host's next call (a wait, a key read, a refresh) halts the program
// with exit code 128 + signal, so that the shut-down runs as on any other way
// out: the terminal put back, the window and the sound device closed, the
// WAV and the snapshots written out.
#include <signal.h>

namespace host {

// Catches the five while an instance lives. Instances nest; the handlers
// that were there before come back when the last one goes. A signal that
// came and was not taken stays pending across nested instances.
class EndSignalCatcher {
 public:
  EndSignalCatcher();
  ~EndSignalCatcher();
  EndSignalCatcher(const EndSignalCatcher&) = delete;
  EndSignalCatcher& operator=(const EndSignalCatcher&) = delete;
};

// The signal that came and has not been taken; 0 for none.
int PendingEndSignal();
// Takes it: PendingEndSignal() is 0 afterwards until another comes.
int TakeEndSignal();

// Readable once a signal was caught (the five, or any whose own handler
// calls WakeFromSignalHandler); -1 when no pipe could be made.
int SignalWakeFd();
// Empties the wake pipe.
void DrainSignalWake();
// For other signal handlers: the byte that wakes the wait. Async-signal-safe.
void WakeFromSignalHandler();

// "SIGTERM", "SIGHUP", "SIGINT", "SIGQUIT", "SIGPIPE"; "a signal" for others.
const char* SignalName(int sig);
// The halt for `sig`: exit code 128 + sig, and `why` with the signal's name
// for a person ("ended by SIGTERM").
[[noreturn]] void HaltBySignal(int sig, const char* why = "ended by ");
// The signal of the last HaltBySignal; 0 when there was none.
int SignalThatHalted();
// Takes the pending signal, if any, and halts by it.
void HaltOnEndSignal();

}  // namespace host
