// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/packed_resources.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_machine.h"

namespace vga {
namespace {

// The packer's 144 bytes: its own byte, 25 little-endian positions, the text.
std::string Trailer(const std::array<std::uint32_t, MaxResources>& positions, char lengthByte = 42,
                    std::string_view text = TrailerText) {
  std::string bytes(1, '\x5A');
  for (std::uint32_t p : positions) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(p >> shift));
  }
  bytes.push_back(lengthByte);
  bytes.append(text);
  return bytes;
}

void UseExecutable(testsupport::TestMachine& machine, const std::string& bytes) {
  machine.WriteFile("magview.exe", bytes);
  machine.SetExecutable(machine.dir() / "magview.exe");
}

// Leftovers of an earlier run that the initialisation must clear.
void Dirty() {
  packedResources.ResourceName[1] = "old.pcx";
  packedResources.ResourceCount = 3;
  packedResources.ResourcesPacked = true;
  packedResources.ResourceOffset.fill(77);
}

TEST(PackedTrailer, AbsentLeavesAnEmptyUnpackedTable) {
  testsupport::TestMachine machine;
  UseExecutable(machine, std::string(500, 'M'));
  Dirty();
  ASSERT_FALSE(machine.Run(CheckPackedTrailer));
  EXPECT_FALSE(packedResources.ResourcesPacked);
  EXPECT_EQ(packedResources.ResourceCount, 0);
  for (int k = 0; k <= MaxResources; ++k) {
    EXPECT_TRUE(packedResources.ResourceName[k].empty()) << k;
    EXPECT_EQ(packedResources.ResourceOffset[k], 0) << k;
  }
}

TEST(PackedTrailer, PresentGivesThe25PositionsButNoCount) {
  testsupport::TestMachine machine;
  std::array<std::uint32_t, MaxResources> positions{};
  for (int k = 0; k < MaxResources; ++k) positions[k] = 0x01020304u * (k + 1);
  positions[24] = 0xFFFFFF80u;  // kept as the signed value it is
  UseExecutable(machine, std::string(300, 'M') + Trailer(positions));
  Dirty();
  ASSERT_FALSE(machine.Run(CheckPackedTrailer));
  EXPECT_TRUE(packedResources.ResourcesPacked);
  EXPECT_EQ(packedResources.ResourceCount, 0);
  for (int k = 1; k <= MaxResources; ++k) {
    EXPECT_EQ(static_cast<std::uint32_t>(packedResources.ResourceOffset[k]), positions[k - 1]) << k;
  }
  EXPECT_EQ(packedResources.ResourceOffset[25], -128);
  EXPECT_TRUE(packedResources.ResourceName[1].empty());
}

TEST(PackedTrailer, ANearlyRightTrailerIsNotOne) {
  std::string otherCase(TrailerText);
  otherCase[4] = 'a';  // "asphyxia"
  struct Case {
    const char* what;
    char lengthByte;
    std::string text;
  } cases[] = {
      {"other letter case", 42, otherCase},
      {"length byte 41", 41, std::string(TrailerText)},
      {"length byte 43", 43, std::string(TrailerText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestMachine machine;
    std::array<std::uint32_t, MaxResources> positions;
    positions.fill(1000);
    UseExecutable(machine, std::string(300, 'M') + Trailer(positions, c.lengthByte, c.text));
    ASSERT_FALSE(machine.Run(CheckPackedTrailer));
    EXPECT_FALSE(packedResources.ResourcesPacked);
    EXPECT_EQ(packedResources.ResourceOffset[1], 0);
  }
}

TEST(PackedTrailer, AnExecutableTooShortForItsReadsIsADiskReadError) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"fewer than 43 bytes", std::string(42, 'M')},
      {"the text without the table", "\x2A" + std::string(TrailerText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestMachine machine;
    UseExecutable(machine, c.bytes);
    auto halt = machine.Run(CheckPackedTrailer);
    ASSERT_TRUE(halt);
    EXPECT_EQ(halt->exit_code, 100);
    EXPECT_EQ(halt->report.rfind("Runtime error 100 at ", 0), 0u) << halt->report;
  }
}

TEST(PackedTrailer, AMissingExecutableIsFileNotFound) {
  testsupport::TestMachine machine;
  machine.SetExecutable(machine.dir() / "gone.exe");
  auto halt = machine.Run(CheckPackedTrailer);
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 2);
}

}  // namespace
}  // namespace vga
