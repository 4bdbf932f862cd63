// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For a host whose wait cannot watch the signal pipe (SDL's event wait): a
// thread of its own that watches it and calls `on_signal` when a signal that
// ends the run has come, so that the wait can be woken by the host's own
// means. The halt itself is thrown on the program's thread (HaltOnEndSignal).
#include <functional>
#include <thread>

namespace host {

class EndSignalWatch {
 public:
  EndSignalWatch() = default;
  ~EndSignalWatch() { Stop(); }
  EndSignalWatch(const EndSignalWatch&) = delete;
  EndSignalWatch& operator=(const EndSignalWatch&) = delete;

  // False when there is no signal pipe or no thread could be started.
  // `on_signal` runs on the watching thread, once for each wake with a
  // signal pending.
  bool Start(std::function<void()> on_signal);
  // Ends the thread and waits for it. Safe to call twice.
  void Stop();

 private:
  void Run();

  std::function<void()> on_signal_;
  std::thread thread_;
  int stop_[2] = {-1, -1};
};

}  // namespace host
