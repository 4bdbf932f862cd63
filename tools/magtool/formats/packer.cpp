// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/formats/packer.h"

#include <cstdio>

#include "tools/magtool/base/machine_session.h"
#include "vga/packed_resources.h"

namespace magtool {

namespace {

// Low byte first whatever the machine's own order: 5000 (1388h) goes out as 88 13 00 00.
void PutLe32(Bytes& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// The reader's own test: its trailer check run as if `path` were the program.
bool ReaderFindsTrailer(const fs::path& path) {
  // The reader's code works on global state: the check leaves what it found in
  // vga::packedResources, where ReadPackedTable picks up the positions. A halt inside it becomes
  // an Error that names the file.
  TempDir dir;
  BootSession(dir.path(), fs::absolute(path));
  auto halt = RunGuarded([] { vga::CheckPackedTrailer(); });
  if (halt) throw Error(path.string() + ": " + halt->detail);
  return vga::packedResources.ResourcesPacked;
}

}  // namespace

Bytes Pack(const fs::path& program_path, const std::vector<Bytes>& files) {
  if (files.empty()) throw Error("nothing to pack: name at least one file");
  if (files.size() > kMaxPackedFiles)
    throw Error(std::to_string(files.size()) + " files: the trailer has room for " +
                std::to_string(kMaxPackedFiles));
  // This boots the PC, so whatever vga::packedResources held before Pack is gone afterwards.
  if (ReaderFindsTrailer(program_path))
    throw Error(program_path.string() +
                ": carries packed files already; unpack it first (magtool unpack --program)");
  const Bytes program = ReadFile(program_path);
  // The sum is kept in 64 bits so that it cannot wrap before the test. Below 2 GB a position fits
  // 32 bits, signed or not, which the casts further down rely on.
  std::uint64_t total = program.size() + vga::TrailerBytes;
  for (const Bytes& f : files) total += f.size();
  if (total > 0x7FFFFFFF) throw Error("the packed program would be over 2 GB");

  Bytes out = program;
  std::vector<std::uint32_t> positions;
  for (const Bytes& f : files) {
    positions.push_back(static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), f.begin(), f.end());
  }
  // The end mark. Files of 1000, 1 and 300 bytes after a program of 5000 give 5000, 6000, 6001 and
  // 6301. With 25 files there is no room for it, and the last file ends where the trailer starts.
  if (positions.size() < kMaxPackedFiles)
    positions.push_back(static_cast<std::uint32_t>(out.size()));
  // The unused entries are written as zeros, since the trailer has a fixed size and is found from
  // the end of the file.
  positions.resize(kMaxPackedFiles, 0);
  out.push_back(static_cast<std::uint8_t>(files.size()));
  for (std::uint32_t p : positions) PutLe32(out, p);
  out.push_back(static_cast<std::uint8_t>(vga::TrailerText.size()));
  out.insert(out.end(), vga::TrailerText.begin(), vga::TrailerText.end());
  return out;
}

PackedTable ReadPackedTable(const fs::path& path) {
  PackedTable table;
  // The table then keeps its defaults: not packed, sizes 0 and no entries.
  if (!ReaderFindsTrailer(path)) return table;
  const Bytes b = ReadFile(path);
  table.packed = true;
  table.trailer_start = static_cast<std::uint32_t>(b.size() - vga::TrailerBytes);
  table.packer_byte = b[table.trailer_start];
  // ResourceOffset is read from 1, so entry k is positions[k - 1]. The values are those the check
  // above has just left, and another boot in between could replace them.
  for (int k = 1; k <= kMaxPackedFiles; ++k)
    table.positions.push_back(static_cast<std::uint32_t>(vga::packedResources.ResourceOffset[k]));
  // Files follow one another: entry k ends where entry k + 1 starts, the
  // last at the trailer. An entry at the trailer, or not after the one
  // before it, ends the list.
  for (int k = 0; k < kMaxPackedFiles; ++k) {
    const std::uint32_t start = table.positions[k];
    // This is how the list normally ends: after three files the fourth entry equals the trailer's
    // start. If the first entry does, there are no files and no problem is noted.
    if (start >= table.trailer_start || (k > 0 && start <= table.positions[k - 1])) {
      if (k == 0 && start != table.trailer_start) {
        table.problems.push_back("entry 1 points at " + std::to_string(start) +
                                 ", past the end of the files");
      }
      break;
    }
    // The next entry is taken as the end if it lies after this start and not past the trailer.
    // Otherwise the file runs up to the trailer, and a next entry that is not zero is noted as a
    // problem.
    std::uint32_t end = table.trailer_start;
    if (k + 1 < kMaxPackedFiles && table.positions[k + 1] > start &&
        table.positions[k + 1] <= table.trailer_start)
      end = table.positions[k + 1];
    else if (k + 1 < kMaxPackedFiles && table.positions[k + 1] != 0)
      table.problems.push_back("entry " + std::to_string(k + 2) + " (" +
                               std::to_string(table.positions[k + 1]) +
                               ") does not mark where entry " + std::to_string(k + 1) + " ends");
    table.files.push_back({k + 1, start, end - start});
  }
  // Without files, everything before the trailer is the program.
  table.program_size = table.files.empty() ? table.trailer_start : table.files.front().offset;
  return table;
}

std::string UnpackedName(int number, const Bytes& bytes) {
  char name[16];
  // The data must be longer than a PCX header of 128 bytes, start with the format's mark 0Ah and
  // be run-length coded, as EncodePcx writes it. The size is tested first, so short data is not
  // read past its end.
  const bool pcx = bytes.size() > 128 && bytes[0] == 0x0A && bytes[2] == 1;
  std::snprintf(name, sizeof name, "%02d.%s", number, pcx ? "pcx" : "bin");
  return name;
}

}  // namespace magtool
