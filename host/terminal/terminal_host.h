// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal host: the live host core with the terminal as its display.
#include <memory>

#include "host/core/host_options.h"
#include "host/core/program_host.h"
#include "host/native/snapshot_writer.h"

namespace host::terminal {

// Takes the keys and snapshot moments out of `options`. `snapshots` must
// outlive the host.
std::unique_ptr<ProgramHost> MakeTerminalHost(HostOptions& options, SnapshotWriter& snapshots);

}  // namespace host::terminal
