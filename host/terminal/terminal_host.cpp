#include "host/terminal/terminal_host.h"

#include <unistd.h>

#include "host/live/live_host.h"
#include "host/terminal/terminal_display.h"

namespace host::terminal {

namespace {

// Standard output, or standard error when only that is the terminal (the
// final screen then goes to where standard output was sent).
int OutputFd() {
  return ::isatty(1) || !::isatty(2) ? 1 : 2;
}

}  // namespace

std::unique_ptr<ProgramHost> MakeTerminalHost(HostOptions& options, SnapshotWriter& snapshots) {
  live::LiveHostConfig config;
  config.keys = std::move(options.keys);
  config.snapshot_at_us = std::move(options.snapshot_at_us);
  config.mute = options.mute;
  return std::make_unique<live::LiveHost>(
      std::make_unique<TerminalDisplay>(0, OutputFd(), options.graphics), std::move(config),
      snapshots);
}

}  // namespace host::terminal
