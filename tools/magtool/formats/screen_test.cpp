// SPDX-License-Identifier: GPL-3.0-or-later
// Contents screens: ANSI art and UTF-8 text with a colour layer in and out,
// and the picture of a screen as magview shows it.
#include <gtest/gtest.h>

#include <random>

#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/formats/sauce.h"
#include "tools/magtool/formats/screen.h"

namespace magtool {
namespace {

std::uint8_t Char(const ScreenImage& s, int col, int row) {
  return s[2 * ((row - 1) * 80 + col - 1)];
}
std::uint8_t Attr(const ScreenImage& s, int col, int row) {
  return s[2 * ((row - 1) * 80 + col - 1) + 1];
}

TEST(Screen, AnsiArtIsReadAsAnAnsiEditorWritesIt) {
  std::string ans = "\x1b[1;33;44mAB\x1b[0m C";  // bold yellow on blue, then reset
  ans += "\r\n\x1b[5;31mx\x1b[3Cy";              // blinking red, 3 columns on
  ans += "\x1b[3;78H\x1b[0;32m123456";           // row 3 column 78: wraps after column 80
  ans += "\x1b[25;1H\x1b[7;36;41mz";             // reverse: red on cyan
  ans += "\x1b[2;10H\xDB\xB1";                   // code page 437 bytes as they are
  ans +=
      "\x1a"
      "SAUCE00 and whatever follows";  // end of the text
  Diagnostics d;
  const ScreenImage s = ImportAnsi(ans, "t.ans", d);
  EXPECT_TRUE(d.items.empty());
  EXPECT_EQ(Char(s, 1, 1), 'A');
  EXPECT_EQ(Attr(s, 1, 1), 0x1E);
  EXPECT_EQ(Attr(s, 2, 1), 0x1E);
  EXPECT_EQ(Char(s, 4, 1), 'C');
  EXPECT_EQ(Attr(s, 4, 1), 0x07);
  EXPECT_EQ(Attr(s, 1, 2), 0x84);
  EXPECT_EQ(Char(s, 5, 2), 'y');
  EXPECT_EQ(Char(s, 80, 3), '3');
  EXPECT_EQ(Char(s, 1, 4), '4');
  EXPECT_EQ(Attr(s, 3, 4), 0x02);
  EXPECT_EQ(Char(s, 1, 25), 'z');
  EXPECT_EQ(Attr(s, 1, 25), 0x34);
  EXPECT_EQ(Char(s, 10, 2), 0xDB);
  EXPECT_EQ(Char(s, 11, 2), 0xB1);
  EXPECT_EQ(Char(s, 12, 2), ' ');
}

TEST(Screen, AnsiArtTallerThanTheScreenIsAnError) {
  std::string ans;
  for (int i = 0; i < 26; ++i) ans += "line\r\n";
  Diagnostics d;
  ImportAnsi(ans, "t.ans", d);
  ASSERT_TRUE(d.HasErrors());
  EXPECT_EQ(d.items[0].line, 26);
}

TEST(Screen, AnsiNumbersTooLongOrNotNumbersAreNoCrash) {
  // A cursor move of 99999999999 columns stops at the right edge; "?25" is 25.
  const std::string ans = "\x1b[99999999999Cx\x1b[2;1H\x1b[?25ly";
  Diagnostics d;
  const ScreenImage s = ImportAnsi(ans, "t.ans", d);
  EXPECT_EQ(Char(s, 80, 1), 'x');
  EXPECT_EQ(Char(s, 1, 2), 'y');
}

ScreenImage RandomScreen(bool ansi_safe) {
  std::mt19937 random(7);
  ScreenImage s;
  for (int i = 0; i < kScreenBytes; ++i) s[i] = static_cast<std::uint8_t>(random());
  if (ansi_safe) {
    for (int i = 0; i < kScreenBytes; i += 2) {
      const std::uint8_t c = s[i];
      if (c == '\r' || c == '\n' || c == 0x1A || c == 0x1B || c == '\t') s[i] = '.';
    }
  }
  return s;
}

TEST(Screen, TextAndColourLayerGiveBackEveryByte) {
  for (const ScreenImage& s : {RandomScreen(false), BlankScreen(0x07)}) {
    const ScreenText text = ExportText(s);
    Diagnostics d;
    EXPECT_EQ(ImportText(text.text, text.colours, "t.txt", "t.colours", d), s);
    EXPECT_TRUE(d.items.empty());
  }
}

TEST(Screen, AnsiExportGivesBackEveryByteItCanHold) {
  const ScreenImage s = RandomScreen(true);
  Diagnostics d;
  const std::string ans = ExportAnsi(s, d);
  EXPECT_TRUE(d.items.empty());
  EXPECT_EQ(ImportAnsi(ans, "t.ans", d), s);
  // A control byte cannot be written: it is said, and a blank stands in.
  ScreenImage with_control = s;
  with_control[2 * 81] = '\n';
  Diagnostics e;
  const ScreenImage back = ImportAnsi(ExportAnsi(with_control, e), "t.ans", e);
  ASSERT_EQ(e.items.size(), 1u);
  EXPECT_EQ(e.items[0].line, 2);
  EXPECT_EQ(e.items[0].column, 2);
  EXPECT_EQ(back[2 * 81], ' ');
}

TEST(Screen, AnsiArtEndsWithASauceRecord) {
  const ScreenImage s = RandomScreen(true);
  Diagnostics d;
  const std::string ans = ExportAnsi(s, d);
  const std::string trailer = SauceTrailer({"Sumario", "Ana", "", "20261225"}, ans.size());
  ASSERT_EQ(trailer.size(), 1 + kSauceRecordBytes);
  EXPECT_EQ(trailer[0], '\x1A');
  const std::string r = trailer.substr(1);
  auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(r[at])) |
           static_cast<unsigned>(static_cast<std::uint8_t>(r[at + 1])) << 8;
  };
  EXPECT_EQ(r.substr(0, 7), "SAUCE00");
  EXPECT_EQ(r.substr(7, 35), "Sumario" + std::string(28, ' '));
  EXPECT_EQ(r.substr(42, 20), "Ana" + std::string(17, ' '));
  EXPECT_EQ(r.substr(62, 20), std::string(20, ' '));
  EXPECT_EQ(r.substr(82, 8), "20261225");
  EXPECT_EQ(word(90) | word(92) << 16, ans.size());
  EXPECT_EQ(r[94], 1);       // character data
  EXPECT_EQ(r[95], 1);       // ANSi
  EXPECT_EQ(word(96), 80u);  // columns
  EXPECT_EQ(word(98), 25u);  // rows
  EXPECT_EQ(r[104], 0);      // no comments
  EXPECT_EQ(r[105], 0x0C);   // blink, 9-dot cells, 4:3
  EXPECT_EQ(r.substr(106), "IBM VGA" + std::string(15, '\0'));
  // A reader of the art stops at the end-of-file byte.
  EXPECT_EQ(ImportAnsi(ans + trailer, "t.ans", d), s);
}

TEST(Screen, TheSampleContentsScreenRoundTrips) {
  const std::string raw = testing::ReadBytes(testing::kSampleIssue / "res2" / "kormali2.bin");
  ASSERT_EQ(raw.size(), 4000u);
  ScreenImage s;
  std::copy(raw.begin(), raw.end(), s.begin());
  Diagnostics d;
  const ScreenText text = ExportText(s);
  EXPECT_EQ(ImportText(text.text, text.colours, "t", "c", d), s);
  EXPECT_EQ(ImportAnsi(ExportAnsi(s, d), "t.ans", d), s);
  EXPECT_TRUE(d.items.empty());
}

TEST(Screen, TextImportSaysWhereItFails) {
  Diagnostics d;
  ImportText("ok\nun € aquí\n" + std::string(81, 'x') + "\n", "0F0F\n1X\n", "t.txt", "t.colours",
             d);
  std::vector<std::string> at;
  for (const Diagnostic& x : d.items)
    at.push_back(x.file + ":" + std::to_string(x.line) + ":" + std::to_string(x.column));
  EXPECT_EQ(at, (std::vector<std::string>{"t.txt:2:4", "t.txt:3:81", "t.colours:2:1"}));
}

TEST(Screen, RenderedAsTheReaderShowsIt) {
  ScreenImage s = BlankScreen(0x1E);  // yellow on blue
  s[0] = 0xDB;                        // a full block in the first cell
  const host::render::Image picture = RenderScreenFile(Bytes(s.begin(), s.end()), {});
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 400);
  EXPECT_EQ(picture.pixels[0], 0xFFFF55u);      // the block: yellow
  EXPECT_EQ(picture.pixels[8], 0xFFFF55u);      // its 9th dot continues it (C0h-DFh)
  EXPECT_EQ(picture.pixels[9 + 4], 0x0000AAu);  // a blank: blue
  // A short image is the reader's read error, as in magview.
  EXPECT_THROW(RenderScreenFile(Bytes(3999, 0), {}), Error);
  try {
    RenderScreenFile(Bytes(3999, 0), {});
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Runtime error 100"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace magtool
