// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal host: the live host core with the terminal as its display.
#include <memory>

#include "host/core/host_options.h"
#include "host/core/program_host.h"
#include "host/native/snapshot_writer.h"
#include "platform/pc.h"

namespace host::terminal {

// The host of `pc`. Takes the keys and snapshot moments out of `options`.
// `pc` and `snapshots` must outlive the host.
std::unique_ptr<ProgramHost> MakeTerminalHost(platform::Pc& pc, HostOptions& options,
                                              SnapshotWriter& snapshots);

}  // namespace host::terminal
