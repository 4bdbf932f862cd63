// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boots the PC (platform/pc.h): every part of the platform set to its
// power-on state, the video BIOS in mode 3, the host attached.
#include <cstdint>
#include <filesystem>

#include "platform/heap.h"
#include "platform/host_link.h"

namespace platform {

struct MachineConfig {
  std::filesystem::path start_directory = ".";  // the program's current directory
  std::filesystem::path executable;             // the program's own file; empty: this process's
  std::uint32_t heap_bytes = kDefaultHeapBytes;
};

void BootMachine(const MachineConfig& config, HostLink* host);
const MachineConfig& Config();
std::filesystem::path OwnExecutablePath();

}  // namespace platform
