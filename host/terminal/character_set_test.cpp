// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/character_set.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/vga_state.h"

namespace host::terminal {
namespace {

// xterm's line-drawing strings and characters.
CharacterSet InCodeset(const char* codeset) {
  return CharacterSet(codeset, "\x1b(0", "\x1b(B", "``aaffggjjkkllmmnnooqqttuuvvwwxx~~00");
}

std::string Written(CharacterSet& set, std::u32string_view text) {
  std::string out;
  bool acs = false;
  for (char32_t ch : text) set.Append(ch, acs, out);
  if (acs) out += set.exit_acs();
  return out;
}

TEST(CharacterSetTest, OutsideUtf8LinesGoThroughTheLineDrawingSetTheRestAsNearAsItCan) {
  struct Case {
    const char* codeset;
    std::u32string_view text;
    std::string bytes;
  } cases[] = {
      {"UTF-8", U"╔═╗ Música", "\u2554\u2550\u2557 M\u00fasica"},
      // Single and double lines alike in the line-drawing set, switched on
      // once for a run of them.
      {"ANSI_X3.4-1968", U"╔═╗ Música", "\x1b(0lqk\x1b(B Musica"},
      {"ISO-8859-1", U"╔═╗ Música ñ", "\x1b(0lqk\x1b(B M\xfasica \xf1"},
      // Shades and blocks: the checkerboard and the solid block; the half
      // blocks the line-drawing set lacks: the nearest ASCII.
      {"ANSI_X3.4-1968", U"░█▀▄■·", "\x1b(0a0\x1b(B\"_#\x1b(0~\x1b(B"},
      {"ANSI_X3.4-1968", U"☺♪╫¿", ":d\x1b(0n\x1b(B?"},
  };
  for (const Case& c : cases) {
    CharacterSet set = InCodeset(c.codeset);
    EXPECT_EQ(Written(set, c.text), c.bytes) << c.codeset;
  }
}

TEST(CharacterSetTest, ATerminalWithoutALineDrawingSetGetsASCII) {
  CharacterSet set("ANSI_X3.4-1968", "", "", "");
  EXPECT_EQ(Written(set, U"╔═╗│┼░"), "+=+|+:");
  EXPECT_FALSE(set.has_half_blocks());
  EXPECT_TRUE(CharacterSet().has_half_blocks());
}

// The final screen on standard output: UTF-8 in a UTF-8 locale, ASCII in
// the C locale (no line-drawing set: it may be a file).
TEST(CharacterSetTest, TheFinalScreenIsInTheLocalesCharacterSet) {
  platform::VgaState vga;
  const std::string_view row = "M\xA3sica \xC9\xCD\xBB \xFA\xFA";
  for (std::size_t i = 0; i < row.size(); ++i) {
    vga.text[platform::TextCellOffset(static_cast<int>(i) + 1, 1)] =
        static_cast<std::uint8_t>(row[i]);
  }
  const char* saved = std::getenv("LC_ALL");
  const std::string before = saved ? saved : "";
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(FinalScreenText(vga, AppendInLocale()), "Musica +=+ ..\n");
  ::setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(FinalScreenText(vga, AppendInLocale()), "Música ╔═╗ ··\n");
  if (saved) {
    ::setenv("LC_ALL", before.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace host::terminal
