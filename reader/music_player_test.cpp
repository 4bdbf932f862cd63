// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/music_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "music/resident_player.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/music_status.h"
#include "platform/timer.h"
#include "tests/support/test_machine.h"

namespace reader {
namespace {

using platform::MusicStatus;
using testsupport::TestMachine;

// An HSC module of silence: 128 empty instruments, an order list that plays
// pattern 0 and ends, one empty pattern.
std::string SilentModule() {
  std::string module(128 * 12, '\0');
  std::string orders(51, '\xFF');
  orders[0] = 0;
  return module + orders + std::string(64 * 9 * 2, '\0');
}

// What a block of `bytes` takes of the heap, in its 8-byte units.
std::uint32_t Rounded(std::uint32_t bytes) {
  return (bytes + 7) / 8 * 8;
}

bool Load(TestMachine& machine, std::string_view path) {
  bool result = true;
  EXPECT_FALSE(machine.Run([&] { result = LoadModule(path); }));
  return result;
}

TEST(MusicPlayer, LoadModuleGivesFalseAndNoModule) {
  struct Case {
    const char* what;
    std::string path;
    std::uint32_t fileBytes;  // of ".\res2\song.hsc"
    std::uint32_t heapBytes;
  } cases[] = {
      {"empty path", "", 100, platform::kDefaultHeapBytes},
      {"the data directory alone", ".\\res2\\", 100, platform::kDefaultHeapBytes},
      {"missing file", ".\\res2\\nada.hsc", 100, platform::kDefaultHeapBytes},
      {"larger than the largest free block", ".\\res2\\song.hsc", 5000, 4096},
      {"larger than a heap block", ".\\res2\\song.hsc", 65536, platform::kDefaultHeapBytes},
  };
  for (const Case& c : cases) {
    TestMachine machine(c.heapBytes);
    machine.WriteFile("res2/song.hsc", std::string(c.fileBytes, 'x'));
    ResetMusicPlayer();
    const std::uint32_t free = platform::MemAvail();
    EXPECT_FALSE(Load(machine, c.path)) << c.what;
    EXPECT_FALSE(MusicPlayer.loaded) << c.what;
    EXPECT_EQ(MusicPlayer.moduleMemory, nullptr) << c.what;
    EXPECT_EQ(platform::MemAvail(), free) << c.what;
    EXPECT_EQ(platform::CurrentMusicStatus(), MusicStatus::kEmpty) << c.what;

    // Without a module the other operations do nothing.
    StartMusic();
    FadeMusic();
    ReleaseMusic();
    EXPECT_FALSE(MusicPlayer.playing || MusicPlayer.fading) << c.what;
    EXPECT_EQ(platform::CurrentUserTickHandler(), nullptr) << c.what;
    EXPECT_EQ(platform::CurrentMusicStatus(), MusicStatus::kEmpty) << c.what;
  }
}

TEST(MusicPlayer, LoadsTheWholeFileIntoOneBlock) {
  for (std::uint32_t bytes : {2739u, 65535u}) {
    TestMachine machine;
    std::string file = SilentModule();
    file.resize(bytes, '\x5A');
    machine.WriteFile("res2/Song.HSC", file);
    ResetMusicPlayer();
    const std::uint32_t free = platform::MemAvail();
    ASSERT_TRUE(Load(machine, ".\\res2\\song.hsc")) << bytes;
    EXPECT_TRUE(MusicPlayer.loaded);
    EXPECT_EQ(MusicPlayer.size, bytes);
    ASSERT_NE(MusicPlayer.moduleMemory, nullptr);
    EXPECT_EQ(std::memcmp(MusicPlayer.moduleMemory, file.data(), bytes), 0);
    EXPECT_EQ(free - platform::MemAvail(), Rounded(bytes));
    EXPECT_FALSE(MusicPlayer.playing || MusicPlayer.fading);
    EXPECT_EQ(platform::CurrentMusicStatus(), MusicStatus::kLoaded);
  }
}

// A host that cuts the module file short the first time the load gives it
// its chance during the read (after the first 32 KB).
class ShrinkingHost : public testsupport::VirtualHost {
 public:
  explicit ShrinkingHost(std::filesystem::path file) : file_(std::move(file)) {}
  void Busy() override {
    if (!file_.empty()) std::filesystem::resize_file(file_, 100);
    file_.clear();
  }

 private:
  std::filesystem::path file_;
};

TEST(MusicPlayer, AModuleThatReadsShortIsNoModule) {
  TestMachine machine;
  std::string module = SilentModule();
  module.resize(40000, '\0');
  machine.WriteFile("res2/song.hsc", module);
  ShrinkingHost host(machine.dir() / "res2" / "song.hsc");
  platform::MachineConfig config;
  config.start_directory = machine.dir();
  platform::BootMachine(config, &host);
  ResetMusicPlayer();
  const std::uint32_t free = platform::MemAvail();
  EXPECT_FALSE(Load(machine, ".\\res2\\song.hsc"));
  EXPECT_FALSE(MusicPlayer.loaded);
  EXPECT_EQ(MusicPlayer.moduleMemory, nullptr);
  EXPECT_EQ(platform::MemAvail(), free);
  EXPECT_EQ(platform::CurrentMusicStatus(), MusicStatus::kEmpty);
}

TEST(MusicPlayer, StartFadeRelease) {
  TestMachine machine;
  machine.WriteFile("res2/song.hsc", SilentModule());
  ResetMusicPlayer();
  const std::uint32_t free = platform::MemAvail();
  ASSERT_TRUE(Load(machine, ".\\res2\\song.hsc"));

  StartMusic();
  EXPECT_TRUE(MusicPlayer.playing);
  EXPECT_NE(platform::CurrentUserTickHandler(), nullptr);
  EXPECT_EQ(platform::CurrentMusicStatus(), MusicStatus::kPlaying);
  machine.Run([] { platform::console::Delay(1000); });
  EXPECT_EQ(music::PlayerVolume(), 63);

  FadeMusic();
  EXPECT_FALSE(MusicPlayer.playing);
  EXPECT_TRUE(MusicPlayer.fading);
  EXPECT_EQ(platform::CurrentMusicStatus(), MusicStatus::kFading);
  StartMusic();  // a fading module is not started again
  EXPECT_FALSE(MusicPlayer.playing);
  machine.Run([] { platform::console::Delay(6000); });
  EXPECT_EQ(music::PlayerVolume(), 0);
  EXPECT_NE(platform::CurrentUserTickHandler(), nullptr);  // runs on silently

  ReleaseMusic();
  EXPECT_EQ(platform::CurrentUserTickHandler(), nullptr);
  EXPECT_FALSE(MusicPlayer.loaded || MusicPlayer.playing || MusicPlayer.fading);
  EXPECT_EQ(platform::MemAvail(), free);
  EXPECT_EQ(platform::CurrentMusicStatus(), MusicStatus::kReleased);

  ReleaseMusic();  // nothing left to free
  EXPECT_EQ(platform::MemAvail(), free);
}

TEST(MusicPlayer, AnotherLoadModuleStopsAndFreesTheOldModule) {
  TestMachine machine;
  machine.WriteFile("res2/a.hsc", SilentModule());
  machine.WriteFile("res2/b.hsc", SilentModule() + "more");
  ResetMusicPlayer();
  const std::uint32_t free = platform::MemAvail();

  ASSERT_TRUE(Load(machine, ".\\res2\\a.hsc"));
  StartMusic();
  ASSERT_TRUE(Load(machine, ".\\res2\\b.hsc"));
  EXPECT_EQ(platform::CurrentUserTickHandler(), nullptr);
  EXPECT_FALSE(MusicPlayer.playing || MusicPlayer.fading);
  EXPECT_EQ(MusicPlayer.size, SilentModule().size() + 4);
  EXPECT_EQ(free - platform::MemAvail(), Rounded(MusicPlayer.size));  // a's block is free

  // Loaded but not started, then a load that fails: no block is lost.
  EXPECT_FALSE(Load(machine, ".\\res2\\nada.hsc"));
  EXPECT_FALSE(MusicPlayer.loaded);
  EXPECT_EQ(platform::MemAvail(), free);

  ASSERT_TRUE(Load(machine, ".\\res2\\a.hsc"));
  StartMusic();
  FadeMusic();
  EXPECT_FALSE(Load(machine, ""));
  EXPECT_EQ(platform::CurrentUserTickHandler(), nullptr);
  EXPECT_FALSE(MusicPlayer.fading);
  EXPECT_EQ(platform::MemAvail(), free);
}

TEST(MusicPlayer, ReleaseOfALoadedModuleThatNeverPlayed) {
  TestMachine machine;
  machine.WriteFile("res2/song.hsc", SilentModule());
  ResetMusicPlayer();
  const std::uint32_t free = platform::MemAvail();
  ASSERT_TRUE(Load(machine, ".\\res2\\song.hsc"));
  FadeMusic();
  EXPECT_FALSE(MusicPlayer.fading);
  ReleaseMusic();
  EXPECT_EQ(platform::MemAvail(), free);
  EXPECT_EQ(platform::CurrentMusicStatus(), MusicStatus::kReleased);
}

}  // namespace
}  // namespace reader
