// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --display=window: the live host showing on an SDL2 window.
#include <memory>
#include <string>

#include "host/core/host_options.h"
#include "host/core/program_host.h"
#include "host/native/snapshot_writer.h"
#include "platform/pc.h"

namespace host::window {

// The host of `pc`. Takes the options' key script and snapshot moments;
// `pc` and `snapshots` must outlive the host. The window's title is
// `program_name`.
std::unique_ptr<ProgramHost> MakeWindowHost(platform::Pc& pc, const std::string& program_name,
                                            HostOptions& options, SnapshotWriter& snapshots);

}  // namespace host::window
