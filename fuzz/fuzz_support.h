// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A booted PC for fuzz targets: one start directory for the whole run (on
// tmpfs where there is one), the input written as a data file, a host on a
// virtual clock with no keys (platform/virtual_host.h).
//
// Every input boots the PC afresh; a boot copies the VGA's power-on state
// made once per process, so an input costs little more than the loader's
// own work.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A target runs its body with platform::RunUntilHalt: a run-time error or a
// halt is an ordinary outcome for bad input.
#include "platform/run_error.h"

namespace fuzz {

// Writes `data` as `relative` below the start directory ("res2/x.pcx") and
// puts the machine in its power-on state (mode 3).
void BootWithFile(std::string_view relative, const std::uint8_t* data, std::size_t size);

// As BootWithFile, then video mode 13h as BiosSetVideoMode(0x13) leaves it.
void BootWithFileInGraphicsMode(std::string_view relative, const std::uint8_t* data,
                                std::size_t size);

// The path of a file below the start directory.
std::string PathOf(std::string_view relative);
// The program's own file, for the packed trailer; set before the first boot.
void SetOwnExecutable(std::string_view relative);

// Fills graphics memory past the last byte a picture may write with a
// pattern, and tells whether the pattern is still whole.
void GuardGraphicsTail();
bool GraphicsTailIntact();

}  // namespace fuzz
