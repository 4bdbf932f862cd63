// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/host_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

ParsedOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "magview");
  return ParseHostOptions(static_cast<int>(args.size()), args.data());
}

TEST(HostOptions, TheWalkOfTheSampleIssue) {
  ParsedOptions parsed =
      Parse({"--display=none", "-C", "examples/issue1", "--keys", "down enter esc", "--snapshots",
             "out", "--png", "--snapshot-at", "9000,100", "--audio=m.wav", "--mute"});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  const HostOptions& o = parsed.options;
  EXPECT_EQ(o.display, Display::kNone);
  EXPECT_EQ(o.start_directory, "examples/issue1");
  EXPECT_EQ(o.keys.size(), 3u);
  EXPECT_EQ(*o.snapshots_dir, "out");
  EXPECT_TRUE(o.png);
  EXPECT_EQ(o.snapshot_at_us, (std::vector<std::uint64_t>{100000, 9000000}));
  EXPECT_EQ(*o.audio_path, "m.wav");
  EXPECT_TRUE(o.mute);
}

TEST(HostOptions, BadOptionsSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    const char* says;
  } cases[] = {
      {{"--display=tv"}, "tv"},
      {{"--keys", "up sideways"}, "sideways"},
      {{"-C"}, "-C"},
      {{"--snapshot-at", "5,x", "--snapshots", "d"}, "\"x\""},
      {{"--png"}, "--snapshots"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--heap", "999999999"}, "--heap"},
      {{"--opl=adlib"}, "adlib"},
      {{"--heap", "999999999"}, "\"999999999\""},
      {{"--scale", "0"}, "--scale takes 1 to 16, not \"0\""},
      {{"--scale=two"}, "\"two\""},
      {{"--png=yes", "--snapshots", "d"}, "--png takes no value, not \"yes\""},
      {{"--help=me"}, "--help takes no value"},
      {{"--aspect=16:9"}, "16:9"},
      {{"--dots=10"}, "\"10\""},
      {{"--scaling=blurry"}, "blurry"},
      {{"--graphics=png"}, "\"png\""},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = Parse(c.args);
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
  }
}

TEST(HostOptions, WindowOptions) {
  const HostOptions defaults = Parse({}).options;
  EXPECT_FALSE(defaults.scale.has_value());
  EXPECT_FALSE(defaults.fullscreen);
  EXPECT_EQ(defaults.aspect, Aspect::k4x3);
  EXPECT_EQ(defaults.dots, 9);
  EXPECT_EQ(defaults.scaling, Scaling::kSharp);

  ParsedOptions parsed = Parse({"--scale", "3", "--fullscreen", "--aspect=none", "--dots=8"});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.options.scale, 3);
  EXPECT_TRUE(parsed.options.fullscreen);
  EXPECT_EQ(parsed.options.aspect, Aspect::kNone);
  EXPECT_EQ(parsed.options.dots, 8);
  EXPECT_EQ(Parse({"--scaling=nearest"}).options.scaling, Scaling::kNearest);
  EXPECT_EQ(Parse({"--scaling", "smooth"}).options.scaling, Scaling::kSmooth);
  EXPECT_EQ(defaults.graphics, Graphics::kAuto);
  EXPECT_EQ(Parse({"--graphics=sixel"}).options.graphics, Graphics::kSixel);
  EXPECT_EQ(Parse({"--graphics", "blocks"}).options.graphics, Graphics::kBlocks);

  parsed = Parse({"--scale=2", "--aspect", "4:3", "--dots", "9"});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.options.scale, 2);
  EXPECT_EQ(parsed.options.aspect, Aspect::k4x3);
  EXPECT_EQ(parsed.options.dots, 9);
}

TEST(HostOptions, OplEmulatorByName) {
  EXPECT_EQ(Parse({}).options.opl, music::OplEmulator::kNuked);
  struct Case {
    std::vector<const char*> args;
    music::OplEmulator emulator;
  } cases[] = {
      {{"--opl=nuked"}, music::OplEmulator::kNuked},
      {{"--opl", "dosbox"}, music::OplEmulator::kDosBox},
      {{"--opl=mame"}, music::OplEmulator::kMame},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = Parse(c.args);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.opl, c.emulator) << c.args.back();
  }
}

TEST(HostOptions, TheIssueFolderAloneIsDashC) {
  ParsedOptions parsed = Parse({"examples/issue1", "--display=none"});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.options.start_directory, "examples/issue1");
  EXPECT_TRUE(Parse({"--version"}).options.version);
  // `--` ends the options: a folder whose name starts with '-'.
  parsed = Parse({"--mute", "--", "--display=none"});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.options.start_directory, "--display=none");
  EXPECT_TRUE(parsed.options.mute);

  struct Case {
    std::vector<const char*> args;
    bool reads_folder;
    const char* says;
  } cases[] = {
      {{"a", "b"}, true, "one issue folder only, not \"a\" and \"b\""},
      {{"-C", "a", "b"}, true, "\"b\""},
      {{"--", "a", "-b"}, true, "\"-b\""},
      {{"somewhere"}, false, "reads no folder, so \"somewhere\" has no use"},
      {{"-C", "somewhere"}, false, "reads no folder, so \"-C\" has no use"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "program");
    parsed = ParseHostOptions(static_cast<int>(args.size()), args.data(), c.reads_folder);
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
  }
}

TEST(HostOptions, AnExplicitDisplayIsKept) {
  EXPECT_EQ(ChooseDisplay(Display::kTerminal), Display::kTerminal);
  EXPECT_EQ(ChooseDisplay(Display::kNone), Display::kNone);
}

}  // namespace
}  // namespace host
