// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run of a program, the same for every host, native and web: the PC
// booted on the host, the emulator chosen, the program run until it halts,
// and the music stopped whatever way it ended.
#include <exception>
#include <string>

#include "host/core/program_host.h"
#include "music/opl_emulator.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/run_error.h"

namespace host {

// The exit code of a run that could not go on for want of memory or a
// thread (an exception no part of the program handles). No other way out
// uses it.
inline constexpr int kExitNoResources = 71;

// What a person reads for an exception: "out of memory", or what it says.
std::string DescribeException(const std::exception& e);

// Boots `pc` (the caller's, the one `host` was made for) on `host`
// (started) with `machine`, selects `opl`, runs `body` until it halts and
// stops the music. An exception from the body ends the run as any halt
// does, with kExitNoResources.
platform::ProgramHalt RunOnHost(platform::Pc& pc, ProgramHost& host,
                                const platform::MachineConfig& machine, music::OplEmulator opl,
                                void (*body)());

}  // namespace host
