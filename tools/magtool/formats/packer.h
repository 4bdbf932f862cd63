// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files appended to the reader's executable, found by the packer's trailer
// (144 bytes at the very end): one byte of the packer's own (here the number
// of files), 25 little-endian 32-bit positions, the length byte 42 and the
// 42 characters of the trailer text. Each file starts where the one before
// it ends; the entry after the last file marks where it ends (the start of
// the trailer), so the reader finds the palette of the last picture too.
#include <string>
#include <vector>

#include "tools/magtool/base/common.h"

namespace magtool {

inline constexpr int kMaxPackedFiles = 25;

struct PackedEntry {
  int number = 0;  // 1..25
  std::uint32_t offset = 0, size = 0;
};

struct PackedTable {
  bool packed = false;  // the trailer is there
  std::uint8_t packer_byte = 0;
  std::uint32_t program_size = 0;  // the executable before the first file
  std::uint32_t trailer_start = 0;
  std::vector<std::uint32_t> positions;  // all 25 entries as stored
  std::vector<PackedEntry> files;        // the entries that name a file
  std::vector<std::string> problems;     // positions that make no sense
};

// The program at `program` with each of `files` appended and the trailer.
// Refuses a program in which the reader finds a trailer already, and more
// than 25 files. Boots the PC.
Bytes Pack(const fs::path& program, const std::vector<Bytes>& files);

// Reads the trailer of the executable `path` as the reader does when it is
// that program (vga::CheckPackedTrailer); the files are the entries in
// increasing order below the trailer. Boots the PC.
PackedTable ReadPackedTable(const fs::path& path);

// "NN.pcx" for a PCX picture, else "NN.bin".
std::string UnpackedName(int number, const Bytes& bytes);

}  // namespace magtool
