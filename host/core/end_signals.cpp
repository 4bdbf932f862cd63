// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/end_signals.h"

#include <fcntl.h>
#include <unistd.h>
#if __has_include(<sys/eventfd.h>) && !defined(__EMSCRIPTEN__)
#include <sys/eventfd.h>
#define KORMALINTA_HAVE_EVENTFD 1
#endif

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/run_error.h"

namespace host {

namespace {

// SIGPIPE (a pager or `head` closed standard output or error) and SIGQUIT end
// the run as the other three do, not at once by their default action: the
// terminal is put back and the outputs written out.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
constexpr int kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];

// Lock-free, so the handler may set it; exchanged so that no signal is lost
// between reading and clearing.
std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free);
int g_wake[2] = {-1, -1};
int g_catchers = 0;
int g_halted_by = 0;
struct sigaction g_previous[kEndSignalCount];

extern "C" void OnEndSignal(int sig) {
  g_pending.store(sig);
  WakeFromSignalHandler();
}

// One descriptor where the system has eventfd (a run under a low
// descriptor limit keeps the other for its files), else a pipe.
void MakeWakePipe() {
  if (g_wake[0] >= 0) return;
#ifdef KORMALINTA_HAVE_EVENTFD
  if (const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); fd >= 0) {
    g_wake[0] = g_wake[1] = fd;
    return;
  }
#endif
  if (::pipe(g_wake) != 0) {
    g_wake[0] = g_wake[1] = -1;
    return;
  }
  for (int fd : g_wake) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

}  // namespace

EndSignalCatcher::EndSignalCatcher() {
  if (g_catchers++ > 0) return;
  MakeWakePipe();
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kEndSignalCount; ++i) ::sigaction(kEndSignals[i], &action, &g_previous[i]);
}

EndSignalCatcher::~EndSignalCatcher() {
  if (--g_catchers > 0) return;
  for (int i = 0; i < kEndSignalCount; ++i) ::sigaction(kEndSignals[i], &g_previous[i], nullptr);
  g_pending.store(0);
  DrainSignalWake();
}

int PendingEndSignal() {
  return g_pending.load();
}

int TakeEndSignal() {
  return g_pending.exchange(0);
}

int SignalWakeFd() {
  return g_wake[0];
}

void DrainSignalWake() {
  // Eight bytes at least: an eventfd reads as its 64-bit count.
  char drain[64];
  while (g_wake[0] >= 0 && ::read(g_wake[0], drain, sizeof drain) > 0) {
  }
}

void WakeFromSignalHandler() {
  const int saved_errno = errno;
  if (g_wake[1] >= 0) {
    // An eventfd takes a 64-bit count; a pipe, any bytes.
    const std::uint64_t one = 1;
    (void)!::write(g_wake[1], &one, g_wake[1] == g_wake[0] ? sizeof one : 1);
  }
  errno = saved_errno;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGPIPE:
      return "SIGPIPE";
    default:
      return "a signal";
  }
}

void HaltBySignal(int sig, const char* why) {
  g_halted_by = sig;
  throw platform::ProgramHalt{128 + sig, {}, std::string(why) + SignalName(sig)};
}

int SignalThatHalted() {
  return g_halted_by;
}

void HaltOnEndSignal() {
  if (const int sig = TakeEndSignal()) HaltBySignal(sig);
}

}  // namespace host
