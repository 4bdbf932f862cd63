// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boots the PC (platform/pc.h): every part of the platform set to its
// power-on state, the video BIOS in mode 3, the host attached.
#include <cstdint>
#include <filesystem>

#include "platform/heap.h"
#include "platform/host_link.h"

namespace platform {

// The OPL2 emulator the machine's sound card sounds through (the player's
// choice; music/opl_emulator.h names them for a host option).
enum class OplEmulator {
  kNuked,     // Nuked OPL3: cycle-accurate, the default
  kDosBox,    // DOSBox's OPL emulator
  kMame,      // MAME's YM3812 (fmopl)
  kPortable,  // our own (music/portable_opl2.h)
};

inline constexpr OplEmulator kDefaultOplEmulator = OplEmulator::kNuked;

struct Pc;

struct MachineConfig {
  std::filesystem::path start_directory = ".";  // the program's current directory
  std::filesystem::path executable;             // the program's own file; empty: this process's
  std::uint32_t heap_bytes = kDefaultHeapBytes;
  OplEmulator opl = kDefaultOplEmulator;
};

// Boots `pc` (ThePc() for the one without it) with `config` on `host`.
void BootMachine(Pc& pc, const MachineConfig& config, HostLink* host);
void BootMachine(const MachineConfig& config, HostLink* host);
const MachineConfig& Config();
std::filesystem::path OwnExecutablePath();

}  // namespace platform
