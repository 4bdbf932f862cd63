// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the snapshots a program wrote with --snapshots DIR.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct Snapshot {
  int seq = 0;
  std::uint64_t time_ms = 0;
  std::string event, key, music;
  int mode = 0, attr = 0, exit_code = -1;
  int cursor_row = 0, cursor_col = 0, cursor_start = 0, cursor_end = 0;
  std::vector<std::uint8_t> text, vram, dac, font;
};

// All DIR/NNNN.json in order; a malformed file fails the calling test.
std::vector<Snapshot> ReadSnapshots(const std::filesystem::path& dir);

}  // namespace testsupport
