// SPDX-License-Identifier: GPL-3.0-or-later
// The packer: files appended to the reader with the trailer, the table read
// back, the files taken out again, and a packed magview showing its intro.
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/random_bytes.h"
#include "tests/support/snapshot_reader.h"
#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/formats/packer.h"
#include "tools/magtool/formats/pcx.h"
#include "vga/packed_resources.h"

namespace magtool {
namespace {

using testsupport::RandomBytes;

// The bytes are promoted to int by the shifts, so the top one is cast first to keep a set high bit
// out of the sign.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(Pack, TheTrailerIsExactlyAsTheReaderReadsIt) {
  TempDir dir;
  const Bytes program = RandomBytes(5000, 1);
  WriteFileAtomic(dir.path() / "prog", program);
  // The one-byte file in the middle gives two positions that differ by just 1, the closest that
  // two files with data can come.
  const std::vector<Bytes> files{RandomBytes(1000, 2), RandomBytes(1, 3), RandomBytes(300, 4)};
  const Bytes packed = Pack(dir.path() / "prog", files);
  // The program, then 1000 + 1 + 300 bytes of files, then the trailer of 144.
  ASSERT_EQ(packed.size(), 5000u + 1301u + 144u);
  const std::size_t t = packed.size() - 144;
  EXPECT_EQ(packed[t], 3);  // the packer's own byte: how many files
  // Positions count from the start of the whole file, not from the end of the program: 5000, then
  // 5000 + 1000, then 6000 + 1.
  EXPECT_EQ(Le32(packed, t + 1), 5000u);
  EXPECT_EQ(Le32(packed, t + 5), 6000u);
  EXPECT_EQ(Le32(packed, t + 9), 6001u);
  EXPECT_EQ(Le32(packed, t + 13), 6301u);  // where the last one ends: the trailer
  // Entries 4 to 24 come after the end mark in entry 3 and must be zero.
  for (int k = 4; k < 25; ++k) EXPECT_EQ(Le32(packed, t + 1 + 4 * k), 0u);
  // One byte and 25 positions of four bytes come before the length byte, at offset 101; the 42
  // characters after it complete the 144.
  EXPECT_EQ(packed[t + 101], 42);
  EXPECT_EQ(std::string(packed.end() - 42, packed.end()), vga::TrailerText);
}

TEST(Pack, ListAndUnpackGiveTheFilesBackByteForByte) {
  TempDir dir;
  const Bytes program = RandomBytes(7000, 9);
  WriteFileAtomic(dir.path() / "prog", program);
  // With 25 files no entry is left to mark the end of the last one, so its size has to come from
  // where the trailer starts.
  for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{25}}) {
    std::vector<Bytes> files;
    // The sizes grow by 37 from file to file, so a size taken from the wrong entry does not go
    // unnoticed.
    for (std::size_t k = 0; k < count; ++k)
      files.push_back(RandomBytes(100 + 37 * k, static_cast<unsigned>(k)));
    WriteFileAtomic(dir.path() / "packed", Pack(dir.path() / "prog", files));
    const PackedTable table = ReadPackedTable(dir.path() / "packed");
    ASSERT_TRUE(table.packed);
    EXPECT_TRUE(table.problems.empty());
    EXPECT_EQ(table.program_size, program.size());
    ASSERT_EQ(table.files.size(), count);
    const Bytes packed = ReadFile(dir.path() / "packed");
    for (std::size_t k = 0; k < count; ++k) {
      const PackedEntry& e = table.files[k];
      EXPECT_EQ(Bytes(packed.begin() + e.offset, packed.begin() + e.offset + e.size), files[k])
          << k;
    }
    // What lies before the first file must be the program unchanged.
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + table.program_size), program);
  }
}

TEST(Pack, RefusesWhatTheTrailerCannotHold) {
  TempDir dir;
  WriteFileAtomic(dir.path() / "prog", RandomBytes(100, 1));
  // One file more than the 25 positions of the trailer.
  EXPECT_THROW(Pack(dir.path() / "prog", std::vector<Bytes>(26, Bytes{1})), Error);
  EXPECT_THROW(Pack(dir.path() / "prog", {}), Error);
  WriteFileAtomic(dir.path() / "packed", Pack(dir.path() / "prog", {Bytes{1, 2}}));
  EXPECT_THROW(Pack(dir.path() / "packed", {Bytes{3}}), Error);  // packed already
  // A program without a trailer is no error for ReadPackedTable; it just gives a table that is not
  // packed.
  EXPECT_FALSE(ReadPackedTable(dir.path() / "prog").packed);
}

TEST(Pack, APackedMagviewShowsTheIntroItCarries) {
  // A picture of its own, and none in res2/: the intro can only come from
  // the program's file.
  PngPicture png;
  png.rgba.width = 320, png.rgba.height = 200;
  IndexedPicture p;
  p.width = 320, p.height = 200;
  for (int i = 0; i < 256; ++i)
    p.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 128});
  // Pixel (x, y) has the value (x + y) & FFh, so all 256 entries are used and a row that is
  // shifted or swapped with its neighbour shows.
  for (int i = 0; i < 64000; ++i)
    p.index.push_back(static_cast<std::uint8_t>((i % 320 + i / 320) & 0xFF));
  // All alpha values are 255, which lets ConvertToPicture take the indexed picture with its
  // numbering as it is. The RGB values here are plain white and would give a picture of one colour
  // if they were used.
  png.rgba.rgba.assign(64000 * 4, 255);
  png.indexed = p;
  const PcxFile pcx = EncodePcx(ConvertToPicture(png, {}).picture);

  testing::IssueCopy issue;
  // Without this the issue's own intro could be what the snapshot shows.
  fs::remove(issue.res2("intro.pcx"));
  TempDir dir;
  const fs::path packed = dir.path() / "magview";
  WriteFileAtomic(packed, Pack(MAGVIEW_PATH, {pcx.bytes}), {}, MAGVIEW_PATH);
  const testsupport::ProcessResult run = testsupport::RunProcess(
      {packed.string(), "--display=none", "-C", issue.dir().string(), "--snapshot-at", "5000",
       "--snapshots", (dir.path() / "snaps").string(), "--keys", "esc"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const auto snapshots = testsupport::ReadSnapshots(dir.path() / "snaps");
  ASSERT_FALSE(snapshots.empty());
  EXPECT_EQ(snapshots[0].event, "time");
  // Mode 13h is the 320x200 mode with 256 colours.
  EXPECT_EQ(snapshots[0].mode, 0x13);
  // Comparing indices, not colours, shows that conversion, coding, packing and the reader's
  // decoding have kept the numbering.
  EXPECT_EQ(snapshots[0].vram, p.index);
  ASSERT_EQ(snapshots[0].dac.size(), 768u);
  // Entry 200 is (200, 55, 128) in the palette above. The DAC holds 6 bits of each component, so
  // 200 becomes 50 and 55 becomes 13.
  EXPECT_EQ(snapshots[0].dac[3 * 200], 200 >> 2);
  EXPECT_EQ(snapshots[0].dac[3 * 200 + 1], 55 >> 2);
}

}  // namespace
}  // namespace magtool
