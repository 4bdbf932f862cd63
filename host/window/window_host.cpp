// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/window_host.h"

#include "host/audio/audio_output.h"
#include "host/live/live_host.h"
#include "host/window/window_display.h"

namespace host::window {

std::unique_ptr<ProgramHost> MakeWindowHost(platform::Pc& pc, const std::string& program_name,
                                            HostOptions& options, SnapshotWriter& snapshots) {
  WindowConfig window;
  window.title = program_name;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.aspect = options.aspect;
  window.scaling = options.scaling;
  window.dots = options.dots;
  live::LiveHostConfig config;
  config.keys = std::move(options.keys);
  config.snapshot_at_us = std::move(options.snapshot_at_us);
  config.mute = options.mute;
  config.sound = options.plays_sound;
  config.go_to = options.go_to;
  return std::make_unique<live::LiveHost>(pc, std::make_unique<WindowDisplay>(std::move(window)),
                                          std::make_unique<audio::AudioOutput>(), std::move(config),
                                          snapshots);
}

}  // namespace host::window
