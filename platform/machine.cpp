// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/machine.h"

#include "platform/dos_file.h"

#include <system_error>

#include "platform/pc.h"

namespace platform {

std::filesystem::path OwnExecutablePath() {
  if (!Config().executable.empty()) return Config().executable;
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("/proc/self/exe") : self;
}

void BootMachine(Pc& pc, const MachineConfig& config, HostLink* host) {
  pc.Boot(config, host);
  // Opened once for the run: every data name is walked from it.
  HoldStartFolder(config.start_directory);
}

void BootMachine(const MachineConfig& config, HostLink* host) {
  BootMachine(ThePc(), config, host);
}

}  // namespace platform
