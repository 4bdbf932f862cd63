#pragma once
// A booted PC for fuzz targets: one start directory for the whole run (on
// tmpfs where there is one), the input written as a data file, a host on a
// virtual clock with no keys.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace fuzz {

// Writes `data` as `relative` below the start directory ("res2/x.pcx") and
// boots the machine afresh.
void BootWithFile(std::string_view relative, const std::uint8_t* data, std::size_t size);

// The path of a file below the start directory, for the "own executable".
std::string PathOf(std::string_view relative);
void SetOwnExecutable(std::string_view relative);

// Runs `body`; a run-time error or halt is an ordinary outcome for bad input.
void RunGuarded(const std::function<void()>& body);

}  // namespace fuzz
