// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/key_script.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(KeyScript, TokensGiveBiosKeys) {
  struct Case {
    const char* token;
    std::uint8_t character, scan;
    bool is_break;
  } cases[] = {
      {"enter", 13, 0x1C, false},    {"esc", 27, 0x01, false},      {"space", 32, 0x39, false},
      {"tab", 9, 0x0F, false},       {"backspace", 8, 0x0E, false}, {"up", 0, 0x48, false},
      {"down", 0, 0x50, false},      {"left", 0, 0x4B, false},      {"right", 0, 0x4D, false},
      {"home", 0, 0x47, false},      {"end", 0, 0x4F, false},       {"pgup", 0, 0x49, false},
      {"pgdn", 0, 0x51, false},      {"ins", 0, 0x52, false},       {"del", 0, 0x53, false},
      {"f1", 0, 0x3B, false},        {"f10", 0, 0x44, false},       {"a", 'a', 0x1E, false},
      {"Z", 'Z', 0x2C, false},       {"7", '7', 0x08, false},       {"#", '#', 0x04, false},
      {"chr:1B", 0x1B, 0x01, false}, {"chr:A4", 0xA4, 0, false},    {"ext:1b", 0, 0x1B, false},
      {"ctrl-break", 0, 0, true},
  };
  for (const Case& c : cases) {
    KeyScriptResult result = ParseKeyScript(c.token);
    ASSERT_TRUE(result.error.empty()) << c.token << ": " << result.error;
    ASSERT_EQ(result.keys.size(), 1u) << c.token;
    const platform::KeyEntry& key = result.keys[0].key;
    EXPECT_EQ(key.character, c.character) << c.token;
    EXPECT_EQ(key.scan, c.scan) << c.token;
    EXPECT_EQ(key.is_break, c.is_break) << c.token;
    EXPECT_EQ(key.name, c.token);
  }
}

TEST(KeyScript, WaitsDelayTheKeysAfterThem) {
  KeyScriptResult result = ParseKeyScript("down, enter wait:500 a wait:250,b");
  ASSERT_TRUE(result.error.empty());
  ASSERT_EQ(result.keys.size(), 4u);
  EXPECT_EQ(result.keys[0].at_us, 0u);
  EXPECT_EQ(result.keys[1].at_us, 0u);
  EXPECT_EQ(result.keys[2].at_us, 500000u);
  EXPECT_EQ(result.keys[3].at_us, 750000u);
}

TEST(KeyScript, BadTokensAreNamed) {
  for (const char* script :
       {"down entr", "wait:", "wait:x", "chr:", "chr:1G", "ext:123", "chr:00", "é"}) {
    KeyScriptResult result = ParseKeyScript(script);
    EXPECT_FALSE(result.error.empty()) << script;
    EXPECT_TRUE(result.keys.empty()) << script;
  }
  EXPECT_NE(ParseKeyScript("down entr").error.find("\"entr\""), std::string::npos);
}

TEST(KeyScript, TokensForLiveKeys) {
  EXPECT_EQ(KeyTokenFor(0, 0x50), "down");
  EXPECT_EQ(KeyTokenFor(13, 0x1C), "enter");
  EXPECT_EQ(KeyTokenFor('q', 0x10), "q");
  EXPECT_EQ(KeyTokenFor(0, 0x1E), "ext:1E");
  EXPECT_EQ(KeyTokenFor(0xA4, 0), "chr:A4");
}

}  // namespace
}  // namespace host
