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
  ParsedOptions parsed = Parse({"--display=none", "-C", "examples/issue1", "--keys",
                                "down enter esc", "--snapshots", "out", "--png",
                                "--snapshot-at", "9000,100", "--audio=m.wav", "--mute"});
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
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = Parse(c.args);
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
  }
}

TEST(HostOptions, AnExplicitDisplayIsKept) {
  EXPECT_EQ(ChooseDisplay(Display::kTerminal), Display::kTerminal);
  EXPECT_EQ(ChooseDisplay(Display::kNone), Display::kNone);
}

}  // namespace
}  // namespace host
