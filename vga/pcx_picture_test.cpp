// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/pcx_picture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "tests/support/test_machine.h"
#include "vga/packed_resources.h"

namespace vga {
namespace {

constexpr std::uint8_t Untouched = 0xEE;

std::string Header() {
  std::string header(PcxHeaderBytes, '\0');
  header[0] = 0x0A;  // what a PCX file starts with; the loader reads none of it
  header[3] = 8;
  return header;
}

// PCX run-length coding: runs of up to 63; a single byte of 192 or more
// is coded as a run of one.
std::string Encode(const std::vector<std::uint8_t>& pixels) {
  std::string out;
  for (std::size_t i = 0; i < pixels.size();) {
    std::size_t run = 1;
    while (i + run < pixels.size() && run < 63 && pixels[i + run] == pixels[i]) ++run;
    if (run > 1 || pixels[i] >= 0xC0) out.push_back(static_cast<char>(0xC0 | run));
    out.push_back(static_cast<char>(pixels[i]));
    i += run;
  }
  return out;
}

// Rows of one colour each, different for every picture k.
std::vector<std::uint8_t> Pixels(int k) {
  std::vector<std::uint8_t> pixels(PicturePixels);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i / 320 * 3 + k);
  return pixels;
}

std::string PaletteBytes(int k) {
  std::string palette(PcxPaletteBytes, '\0');
  for (std::size_t j = 0; j < palette.size(); ++j) palette[j] = static_cast<char>(j * 7 + k * 31);
  return palette;
}

std::string Picture(int k) {
  return Header() + Encode(Pixels(k)) + PaletteBytes(k);
}

// Picture 1 of the table is the file `name`.
void UseFile(std::string_view name) {
  packedResources = PackedResources{};
  packedResources.ResourceName[1] = name;
  packedResources.ResourceCount = 1;
}

std::vector<std::uint8_t> Screen(std::size_t from, std::size_t to) {
  const auto& g = platform::Vga().graphics;
  return {g.begin() + from, g.begin() + to};
}

void ExpectDacFrom(const std::string& palette) {
  for (int i = 0; i < 256; ++i) {
    platform::DacColour expected{
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(palette[3 * i]) >> 2),
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(palette[3 * i + 1]) >> 2),
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(palette[3 * i + 2]) >> 2)};
    ASSERT_EQ(platform::Vga().dac[i], expected) << "register " << i;
  }
}

// Loads picture 1 into the mode-13h screen; gives the halt, if any.
std::optional<platform::ProgramHalt> Load(testsupport::TestMachine& machine, bool loadPalette,
                                          bool* result) {
  return machine.Run([&] { *result = LoadPicture(1, platform::kGraphicsSegment, loadPalette); });
}

TEST(SetDacColour, WritesOneRegisterThroughThePorts) {
  testsupport::TestMachine machine;
  SetDacColour(200, 1, 2, 63);
  EXPECT_EQ(platform::Vga().dac[200], (platform::DacColour{1, 2, 63}));
  EXPECT_EQ(platform::Vga().dac[201], platform::StandardTextDac()[0]);
}

TEST(LoadPicture, ShortPixelStreams) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::uint8_t> written;  // from offset 0; the rest stays untouched
  } cases[] = {
      {"a run of 0 writes nothing and uses two bytes", "\xC0\x55\x07", {0x07}},
      {"a run byte that is the last byte writes nothing", "\x05\x06\xC3", {0x05, 0x06}},
      {"runs and literals", "\xC3\x09\x01\xC1\xF0", {9, 9, 9, 1, 0xF0}},
      {"no data after the header", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestMachine machine;
    machine.WriteFile("res2/pic.pcx", Header() + c.data);
    UseFile(".\\res2\\pic.pcx");
    platform::Vga().graphics.fill(Untouched);
    bool result = false;
    ASSERT_FALSE(Load(machine, false, &result));
    EXPECT_TRUE(result);
    EXPECT_EQ(Screen(0, c.written.size()), c.written);
    EXPECT_EQ(
        Screen(c.written.size(), platform::kGraphicsMemoryBytes),
        std::vector<std::uint8_t>(platform::kGraphicsMemoryBytes - c.written.size(), Untouched));
  }
}

TEST(LoadPicture, ARunCrossing64000IsWrittenWholeAndEndsTheDecoding) {
  testsupport::TestMachine machine;
  std::string data(63999, '\x11');
  data += "\xFF\x22";  // 63 bytes from offset 63999
  data += "\x33\x33";  // not decoded
  machine.WriteFile("res2/pic.pcx", Header() + data);
  UseFile(".\\res2\\pic.pcx");
  platform::Vga().graphics.fill(Untouched);
  bool result = false;
  ASSERT_FALSE(Load(machine, false, &result));
  EXPECT_EQ(Screen(63998, 64000), (std::vector<std::uint8_t>{0x11, 0x22}));
  EXPECT_EQ(Screen(64000, 64062), std::vector<std::uint8_t>(62, 0x22));
  EXPECT_EQ(Screen(64062, 64063), std::vector<std::uint8_t>{Untouched});
}

TEST(LoadPicture, PaletteComponentsLoseTheirTwoLowBits) {
  testsupport::TestMachine machine;
  std::string palette = PaletteBytes(1);
  palette.replace(0, 3, "\xFF\x80\x03");
  palette.replace(765, 3, "\x04\x08\xFC");
  machine.WriteFile("res2/pic.pcx", Header() + Encode(Pixels(1)) + palette);
  UseFile(".\\res2\\pic.pcx");
  bool result = false;
  ASSERT_FALSE(Load(machine, true, &result));
  EXPECT_EQ(platform::Vga().dac[0], (platform::DacColour{63, 32, 0}));
  EXPECT_EQ(platform::Vga().dac[255], (platform::DacColour{1, 2, 63}));
  ExpectDacFrom(palette);
  EXPECT_EQ(Screen(0, PicturePixels), Pixels(1));
}

TEST(LoadPicture, WithoutThePaletteTheDacStaysAsItWas) {
  testsupport::TestMachine machine;
  machine.WriteFile("res2/pic.pcx", Picture(4));
  UseFile(".\\res2\\pic.pcx");
  auto before = platform::Vga().dac;
  bool result = false;
  ASSERT_FALSE(Load(machine, false, &result));
  EXPECT_EQ(platform::Vga().dac, before);
  EXPECT_EQ(Screen(0, PicturePixels), Pixels(4));
}

TEST(LoadPicture, ANumberOutsideTheTableGivesFalseAndTouchesNothing) {
  struct Case {
    const char* what;
    std::int16_t count, picture;
    std::uint16_t segment;
  } cases[] = {
      {"above the count", 1, 2, platform::kGraphicsSegment},
      {"below 1", 1, 0, platform::kGraphicsSegment},
      {"a count above 25", 30, 26, platform::kGraphicsSegment},
      {"a segment with no memory", 1, 1, 0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestMachine machine;
    // Every name is missing: an open would end the program.
    UseFile(".\\res2\\gone.pcx");
    packedResources.ResourceCount = c.count;
    platform::Vga().graphics.fill(Untouched);
    auto dac = platform::Vga().dac;
    bool result = true;
    ASSERT_FALSE(machine.Run([&] { result = LoadPicture(c.picture, c.segment, true); }));
    EXPECT_FALSE(result);
    EXPECT_EQ(platform::Vga().dac, dac);
    EXPECT_EQ(Screen(0, platform::kGraphicsMemoryBytes),
              std::vector<std::uint8_t>(platform::kGraphicsMemoryBytes, Untouched));
  }
}

TEST(LoadPicture, AFileShorterThanItsPaletteIsADiskReadError) {
  testsupport::TestMachine machine;
  machine.WriteFile("res2/pic.pcx", Header() + std::string(500, '\x01'));
  UseFile(".\\res2\\pic.pcx");
  auto dac = platform::Vga().dac;
  bool result = false;
  auto halt = Load(machine, true, &result);
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 100);
  EXPECT_EQ(platform::Vga().dac, dac);
}

TEST(LoadPicture, AMissingFileIsFileNotFound) {
  testsupport::TestMachine machine;
  UseFile(".\\res2\\gone.pcx");
  bool result = false;
  auto halt = Load(machine, true, &result);
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 2);
  EXPECT_EQ(halt->report.rfind("Runtime error 002 at ", 0), 0u) << halt->report;
}

TEST(LoadPicture, APaletteIsSetBeforeThePixelBlockIsTaken) {
  testsupport::TestMachine machine(60000);  // less than the 65535-byte block
  machine.WriteFile("res2/pic.pcx", Picture(2));
  UseFile(".\\res2\\pic.pcx");
  platform::Vga().graphics.fill(Untouched);
  bool result = false;
  auto halt = Load(machine, true, &result);
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 203);
  ExpectDacFrom(PaletteBytes(2));
  EXPECT_EQ(Screen(0, 1), std::vector<std::uint8_t>{Untouched});
}

TEST(LoadPicture, PixelDataLongerThanOneBlockIsReadOn) {
  testsupport::TestMachine machine;
  // Every pixel coded on its own: bytes of 192 and more take two bytes each,
  // so the data runs past 65535 bytes. The last byte of the first block is
  // made a run byte whose value comes from the second.
  std::vector<std::uint8_t> pixels(PicturePixels);
  std::string data;
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    std::uint8_t v = static_cast<std::uint8_t>(seed >> 16);
    if (data.size() == PixelBlockBytes - 2) v &= 0x3F;
    if (data.size() == PixelBlockBytes - 1) v |= 0xC0;
    pixels[i] = v;
    data += Encode({v});
  }
  ASSERT_GT(data.size(), PixelBlockBytes);
  ASSERT_EQ(static_cast<std::uint8_t>(data[PixelBlockBytes - 1]), 0xC1);
  machine.WriteFile("res2/big.pcx", Header() + data + PaletteBytes(3));
  UseFile(".\\res2\\big.pcx");
  platform::Vga().graphics.fill(Untouched);
  bool result = false;
  ASSERT_FALSE(Load(machine, true, &result));
  EXPECT_TRUE(result);
  EXPECT_EQ(Screen(0, PicturePixels), pixels);
  EXPECT_EQ(Screen(PicturePixels, PicturePixels + 1), std::vector<std::uint8_t>{Untouched});
  ExpectDacFrom(PaletteBytes(3));
}

// An executable of 400 bytes with pictures appended at the given slots, in
// that order; every other entry of the trailer holds `otherEntries`.
std::string PackedExecutable(const std::vector<std::pair<int, int>>& slotAndPicture,
                             std::uint32_t otherEntries) {
  std::string exe(400, 'M');
  std::array<std::uint32_t, MaxResources> positions;
  positions.fill(otherEntries);
  for (auto [slot, k] : slotAndPicture) {
    positions[slot - 1] = static_cast<std::uint32_t>(exe.size());
    exe += Picture(k);
  }
  exe += '\0';
  for (std::uint32_t p : positions) {
    for (int shift = 0; shift < 32; shift += 8) exe.push_back(static_cast<char>(p >> shift));
  }
  exe += '\x2A';
  exe += TrailerText;
  return exe;
}

TEST(LoadPicture, PackedPicturesComeFromTheExecutable) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> slotAndPicture;
    std::uint32_t otherEntries;
  } cases[] = {
      {"two pictures, the next entry empty", {{1, 5}, {2, 6}}, 0},
      {"two pictures, the next entry beyond the file", {{1, 5}, {2, 6}}, 0xFFFFFF00u},
      {"the last entry of the table", {{25, 7}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestMachine machine;
    machine.WriteFile("magview.exe", PackedExecutable(c.slotAndPicture, c.otherEntries));
    machine.SetExecutable(machine.dir() / "magview.exe");
    ASSERT_FALSE(machine.Run(CheckPackedTrailer));
    ASSERT_TRUE(packedResources.ResourcesPacked);
    packedResources.ResourceCount = MaxResources;
    for (const std::pair<int, int>& entry : c.slotAndPicture) {
      const int slot = entry.first, k = entry.second;  // named, as a lambda below takes them
      SCOPED_TRACE(slot);
      platform::Vga().graphics.fill(Untouched);
      bool result = false;
      ASSERT_FALSE(
          machine.Run([&] { result = LoadPicture(slot, platform::kGraphicsSegment, true); }));
      EXPECT_TRUE(result);
      ExpectDacFrom(PaletteBytes(k));
      EXPECT_EQ(Screen(0, PicturePixels), Pixels(k));
    }
  }
}

}  // namespace
}  // namespace vga
