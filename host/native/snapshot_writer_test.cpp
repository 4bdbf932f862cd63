// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/snapshot_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/native/png_reader_for_tests.h"
#include "host/render/picture.h"
#include "platform/vga_state.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 0x00RRGGBB pixels of a PNG file; empty when it does not decode.
std::vector<std::uint32_t> ReadRgb(const fs::path& path) {
  return render::DecodePngRgb(ReadBytes(path));
}

std::string Name(int seq, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.%s", seq, extension);
  return name;
}

class SnapshotWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("snapshot_writer_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    platform::Vga() = platform::VgaState{};
  }
  void TearDown() override {
    platform::Vga() = platform::VgaState{};
    fs::remove_all(dir_);
  }

  // Screen `n` of a run: text with a palette, or (`graphics`) mode 13h
  // noise, which compresses worse than any text screen.
  static void Screen(int n, bool graphics) {
    platform::VgaState& vga = platform::Vga();
    vga.mode = graphics ? platform::kModeGraphics : platform::kModeText;
    for (int i = 0; i < 16; ++i) vga.attribute_palette[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 16; ++i) {
      vga.dac[i] = {static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(n % 64), 20};
    }
    for (int g = 0; g < 256; ++g) vga.font[g * platform::kGlyphSlotBytes + 3] = 0x3C;
    for (int i = 0; i < platform::kTextMemoryBytes; i += 2) {
      vga.text[i] = static_cast<std::uint8_t>(i / 2 < n * 7 ? 'A' + n % 26 : ' ');
      vga.text[i + 1] = static_cast<std::uint8_t>(0x10 + (n + i / 160) % 16);
    }
    std::uint32_t seed = static_cast<std::uint32_t>(n) + 1;
    for (auto& b : vga.graphics) {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<std::uint8_t>(seed >> 16);
    }
  }

  fs::path dir_;
};

// More snapshots than the writer keeps jobs for, each of a different
// screen: every picture shows the screen at its own snapshot.
TEST_F(SnapshotWriterTest, EachPictureShowsTheScreenAtItsSnapshot) {
  std::vector<std::vector<std::uint32_t>> expected;
  {
    SnapshotWriter snapshots(platform::ThePc());
    std::string error;
    ASSERT_TRUE(snapshots.Open(dir_, true, &error)) << error;
    render::DacTable dac;
    for (int n = 0; n < 30; ++n) {
      Screen(n, n % 5 == 4);
      render::Image image;
      render::RenderFrame(platform::Vga(), dac, render::RenderOptions{}, image);
      expected.push_back(image.pixels);
      snapshots.Write(SnapshotEvent::kTime, n * 1000u);
    }
    snapshots.Flush();
    EXPECT_EQ(snapshots.written(), 30);
  }
  for (int n = 0; n < 30; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(fs::exists(dir_ / Name(n + 1, "json")));
    EXPECT_TRUE(ReadRgb(dir_ / Name(n + 1, "png")) == expected[n]);
  }
}

// Snapshots written over those of an earlier, longer run with bigger files
// are the files a run into a new directory writes.
TEST_F(SnapshotWriterTest, OverAnEarlierRunTheFilesAreThoseOfANewDirectory) {
  auto run = [](const fs::path& dir, int count, bool graphics) {
    SnapshotWriter snapshots(platform::ThePc());
    std::string error;
    ASSERT_TRUE(snapshots.Open(dir, true, &error)) << error;
    for (int n = 0; n < count; ++n) {
      Screen(n, graphics);
      snapshots.Write(SnapshotEvent::kKey, n * 1000u, "enter");
    }
  };
  run(dir_ / "new", 3, false);
  run(dir_ / "over", 4, true);
  const std::string earlier_picture = ReadBytes(dir_ / "over" / Name(1, "png"));
  run(dir_ / "over", 3, false);
  for (int seq = 1; seq <= 3; ++seq) {
    for (const char* extension : {"json", "png"}) {
      SCOPED_TRACE(Name(seq, extension));
      const std::string fresh = ReadBytes(dir_ / "new" / Name(seq, extension));
      ASSERT_FALSE(fresh.empty());
      EXPECT_TRUE(ReadBytes(dir_ / "over" / Name(seq, extension)) == fresh);
    }
  }
  EXPECT_GT(earlier_picture.size(), ReadBytes(dir_ / "new" / Name(1, "png")).size());
  // The earlier run's fourth snapshot is gone: the files read as one run.
  EXPECT_FALSE(fs::exists(dir_ / "over" / Name(4, "json")));
  EXPECT_FALSE(fs::exists(dir_ / "over" / Name(4, "png")));
}

// What is removed at the end of a run: only files an earlier run noted in
// the manifest, of the names this writer makes, beyond this run's last (and
// every picture of a run without). A file of a person's own is never removed,
// whatever its name.
TEST_F(SnapshotWriterTest, OnlyFilesAnEarlierRunNotedAndThisRunDidNotWriteAreRemoved) {
  struct Case {
    const char* name;
    bool pictures;
    bool noted;
    bool kept;
  };
  const Case cases[] = {
      {"0002.json", true, true, true},     {"0002.png", true, true, true},
      {"0003.json", true, true, false},    {"0003.png", true, true, false},
      {"12345.json", true, true, false},   {"0002.png", false, true, false},
      {"0002.json", false, true, true},    {"0003.json", true, false, true},
      {"12345.png", true, false, true},    {"2024.png", true, false, true},
      {"1999.json", false, false, true},   {"0002.png", false, false, true},
      {"00004.json", true, true, true},    {"004.json", true, true, true},
      {"0004.json.bak", true, true, true}, {"notes.json", true, true, true},
      {"0004.JSON", true, true, true},     {"sub/0003.json", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.pictures ? " with pictures" : " without") +
                 (c.noted ? ", noted" : ", a person's"));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    std::ofstream(dir_ / c.name) << "earlier";
    if (c.noted) std::ofstream(dir_ / SnapshotWriter::kManifest) << "0001.json\n" << c.name << "\n";
    {
      SnapshotWriter snapshots(platform::ThePc());
      std::string error;
      ASSERT_TRUE(snapshots.Open(dir_, c.pictures, &error)) << error;
      snapshots.Write(SnapshotEvent::kTime, 0);
      snapshots.Write(SnapshotEvent::kExit, 1000);
      EXPECT_TRUE(snapshots.Finish()) << snapshots.error();
    }
    EXPECT_EQ(fs::exists(dir_ / c.name), c.kept);
    EXPECT_TRUE(fs::exists(dir_ / Name(2, "json")));
  }
}

// A longer run, then a shorter one: the first run's files past the second's
// last are gone, and the manifest names the second run's files only.
TEST_F(SnapshotWriterTest, AShorterRunRemovesTheRestOfAnEarlierRunOfItsOwn) {
  for (int count : {4, 2}) {
    SnapshotWriter snapshots(platform::ThePc());
    std::string error;
    ASSERT_TRUE(snapshots.Open(dir_, false, &error)) << error;
    for (int i = 0; i < count; ++i) snapshots.Write(SnapshotEvent::kTime, 0);
    EXPECT_TRUE(snapshots.Finish()) << snapshots.error();
  }
  EXPECT_TRUE(fs::exists(dir_ / Name(2, "json")));
  EXPECT_FALSE(fs::exists(dir_ / Name(3, "json")));
  EXPECT_FALSE(fs::exists(dir_ / Name(4, "json")));
  std::ifstream manifest(dir_ / SnapshotWriter::kManifest);
  const std::string noted{std::istreambuf_iterator<char>(manifest), {}};
  EXPECT_EQ(noted, "0001.json\n0002.json\n");
}

}  // namespace
}  // namespace host
