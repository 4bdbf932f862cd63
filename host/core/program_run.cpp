// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/program_run.h"

#include <new>

#include "music/resident_player.h"

namespace host {

std::string DescribeException(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "out of memory";
  return e.what();
}

platform::ProgramHalt RunOnHost(platform::Pc& pc, ProgramHost& host,
                                const platform::MachineConfig& machine, music::OplEmulator opl,
                                void (*body)()) {
  platform::BootMachine(pc, machine, &host);
  music::SelectEmulator(opl);
  host.AfterBoot();
  platform::ProgramHalt halt;
  try {
    halt = platform::RunUntilHalt(body).value_or(platform::ProgramHalt{});
  } catch (const std::exception& e) {
    // Ends as any other way out does: the terminal put back, the outputs
    // written out, the end shown on the page.
    halt = {kExitNoResources, {}, "cannot go on: " + DescribeException(e)};
  }
  // Whatever way the program ended, the music stops with it.
  music::PlayerStop();
  return halt;
}

}  // namespace host
