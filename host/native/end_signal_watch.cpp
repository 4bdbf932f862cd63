// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/end_signal_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/core/end_signals.h"

namespace host {

// Runs a thread that polls two pipes: the signal wake pipe, where an end signal found pending
// leads to a call of on_signal_, and stop_, whose byte from Stop ends the loop. The callback is
// stored before the thread that reads it starts.
bool EndSignalWatch::Start(std::function<void()> on_signal) {
  if (thread_.joinable()) return true;
  if (SignalWakeFd() < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) return false;
  on_signal_ = std::move(on_signal);
  try {
    thread_ = std::thread(&EndSignalWatch::Run, this);
  } catch (const std::system_error&) {
    Stop();
    return false;
  }
  return true;
}

void EndSignalWatch::Stop() {
  if (thread_.joinable()) {
    const char byte = 1;
    (void)!::write(stop_[1], &byte, 1);
    thread_.join();
  }
  // Only after the join, as the thread polls stop_[0]; the -1 lets a repeated Stop skip them.
  for (int& fd : stop_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void EndSignalWatch::Run() {
  // The handler runs on the other threads: this one only watches the pipe.
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    struct pollfd fds[2] = {{SignalWakeFd(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      // Drained before the look, so a later signal's byte wakes the next poll.
      DrainSignalWake();
      if (PendingEndSignal()) on_signal_();
    }
  }
}

}  // namespace host
