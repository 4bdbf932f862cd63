// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_host.h"

#include <fcntl.h>
#include <unistd.h>

#include "host/audio/audio_output.h"
#include "host/live/live_host.h"
#include "host/terminal/terminal_display.h"

namespace host::terminal {

namespace {

// Standard output, or standard error when only that is the terminal (the
// final screen then goes to where standard output was sent). Standard error
// is drawn on through a copy: while the session is open, lines written to
// standard error itself are kept back and shown after it.
int OutputFd() {
  if (::isatty(STDOUT_FILENO) || !::isatty(STDERR_FILENO)) return STDOUT_FILENO;
  const int copy = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  return copy >= 0 ? copy : STDOUT_FILENO;
}

}  // namespace

std::unique_ptr<ProgramHost> MakeTerminalHost(platform::Pc& pc, HostOptions& options,
                                              SnapshotWriter& snapshots) {
  live::LiveHostConfig config;
  config.keys = std::move(options.keys);
  config.snapshot_at_us = std::move(options.snapshot_at_us);
  config.mute = options.mute;
  config.sound = options.plays_sound;
  config.go_to = options.go_to;
  return std::make_unique<live::LiveHost>(
      pc, std::make_unique<TerminalDisplay>(0, OutputFd(), options.graphics),
      std::make_unique<audio::AudioOutput>(), std::move(config), snapshots);
}

}  // namespace host::terminal
