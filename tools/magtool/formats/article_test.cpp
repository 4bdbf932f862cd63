// SPDX-License-Identifier: GPL-3.0-or-later
// Article sources <-> article files: the tags and the reader's markers, the
// colours brought back at the top of each page, what cannot be written.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/vga_state.h"
#include "reader/article_file.h"
#include "reader/page_viewer.h"
#include "tests/support/test_machine.h"
#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/formats/article.h"

namespace magtool {
namespace {

// Checks article encoding and decoding from both sides: exact bytes one way, exact source text the
// other, with ReaderLines splitting the encoded bytes before they are decoded. Sources that break
// a limit must give empty bytes and a diagnostic at a known line. Where the bytes may differ, both
// files are drawn by the reader on a test machine and the screens compared. The last test runs the
// two conversions over the sample issue on disk.
const std::string kFg = "\xA6", kBg = "\xA7";

std::string Lines(int n, const std::string& text) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text + "\n";
  return s;
}
std::string CrLf(int n, const std::string& text) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text + "\r\n";
  return s;
}

struct RoundTrip {
  const char* what;
  std::string source;  // canonical: DecodeArticle gives it back
  std::string bytes;   // what EncodeArticle makes of it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip; a failing case is then printed by its description.
void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.what;
}

class ArticleRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ArticleRoundTrip, SourceToFileAndBack) {
  const RoundTrip& c = GetParam();
  Diagnostics d;
  const EncodedArticle a = EncodeArticle(c.source, "a.txt", d);
  EXPECT_FALSE(d.HasErrors());
  EXPECT_EQ(a.bytes, c.bytes);
  Diagnostics back;
  EXPECT_EQ(DecodeArticle(ReaderLines(Bytes(a.bytes.begin(), a.bytes.end())), "A.TXT", back),
            c.source);
}

// A page is 23 rows, hence the 22 after a first line: "uno" plus 22 empty lines puts "dos" on page
// 2. Markers are joined on as strings because "\xA6E" in one literal would be read as a single,
// longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArticleRoundTrip,
    ::testing::Values(
        RoundTrip{"plain text in code page 437", "Ana\nTítulo\nAñoñé ░▒▓ ╔═╗\n",
                  "Ana\r\nT\xA1tulo\r\nA\xA4o\xA4\x82 \xB0\xB1\xB2 \xC9\xCD\xBB\r\n"},
        RoundTrip{
            "colour tags become markers", "A\nT\n{fg:E}amarillo {bg:1}{fg:F}sobre azul{bg:0}\n",
            "A\r\nT\r\n" + kFg + "Eamarillo " + kBg + "1" + kFg + "Fsobre azul" + kBg + "0\r\n"},
        RoundTrip{"a brace and raw bytes", "A\nT\n{{x} {byte:A6}a {byte:07}\n",
                  "A\r\nT\r\n{x} " + kFg + "a \x07\r\n"},
        RoundTrip{"ª and º are characters in the header lines", "ª\nº\nx\n",
                  "\xA6\r\n\xA7\r\nx\r\n"},
        RoundTrip{"{page} fills the page with empty lines", "A\nT\nuno\n{page}\ndos\n",
                  "A\r\nT\r\nuno\r\n" + CrLf(22, "") + "dos\r\n"},
        RoundTrip{
            "colours carry over a page break",
            "A\nT\n{fg:E}{bg:1}x\n" + Lines(22, "y") + "{page}\nz\n",
            "A\r\nT\r\n" + kFg + "E" + kBg + "1x\r\n" + CrLf(22, "y") + kFg + "E" + kBg + "1z\r\n"},
        RoundTrip{"a page that sets its colour first needs no marker back",
                  "A\nT\n{fg:E}x\n" + Lines(22, "y") + "{page}\n{fg:3}z\n",
                  "A\r\nT\r\n" + kFg + "Ex\r\n" + CrLf(22, "y") + kFg + "3z\r\n"}));

TEST(Article, EveryCharacterTheCodePageLacksIsReportedAndNothingIsWritten) {
  Diagnostics d;
  const EncodedArticle a = EncodeArticle("Ana\nT\nuno — dos\nbien\n€ y → y\t\n", "a.txt", d);
  EXPECT_TRUE(a.bytes.empty());
  std::vector<std::string> found;
  // Columns count characters, not UTF-8 bytes: in "€ y → y" the arrow is at column 5, though it
  // starts at the seventh byte. The vectors are compared in order, so problems must be reported as
  // they come in the source.
  for (const Diagnostic& x : d.items)
    found.push_back(std::to_string(x.line) + ":" + std::to_string(x.column));
  // — (U+2014) and € have no byte; → is byte 1Ah, the end of the file; a tab.
  EXPECT_EQ(found, (std::vector<std::string>{"3:5", "5:1", "5:5", "5:8"}));
  EXPECT_NE(d.items[0].message.find("U+2014"), std::string::npos);
}

TEST(Article, LimitsOfTheReaderAreErrors) {
  // `line` counts from the top of the source, header lines included, so the first body line is 3
  // and the 316th is 318. `says` is a fragment of the first diagnostic's text.
  struct Case {
    std::string source;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"Un autor demasiado largo\nT\nx\n", 1, "the author has 24"},
      {"A\n" + std::string(21, 't') + "\nx\n", 2, "the title has 21"},
      {"A\nT\n" + std::string(81, 'x') + "\n", 3, "81 characters wide"},
      {"A\nT\n" + std::string(40, 'x') +
           [] {
             // 41 tags of two bytes each and 40 letters make 82 + 40 = 122 bytes in a row just 40
             // columns wide, so the byte limit is hit without the width limit. Repeating the same
             // colour still costs two bytes each time.
             std::string tags;
             for (int i = 0; i < 41; ++i) tags += "{fg:1}";
             return tags;
           }() +
           "\n",
       3, "122 bytes"},
      {"A\nT\n" + Lines(316, "x"), 318, "316 body lines"},
      {"A\nT\n{bg:9}x\n", 3, "backgrounds are 0 to 7"},
      {"A\nT\n{fg:G}x\n", 3, "bad tag"},
      {"{fg:1}A\nT\nx\n", 1, "no effect in the author"},
      {"A\nT\nª\n", 3, "shares its byte with a colour marker"},
  };
  for (const Case& c : cases) {
    Diagnostics d;
    EXPECT_TRUE(EncodeArticle(c.source, "a.txt", d).bytes.empty()) << c.says;
    // An assertion rather than an expectation, since the next lines read items[0].
    ASSERT_FALSE(d.items.empty()) << c.says;
    EXPECT_EQ(d.items[0].line, c.line) << c.says;
    EXPECT_NE(d.items[0].Text().find(c.says), std::string::npos) << d.items[0].Text();
  }
}

// Every page of `bytes` as the reader's page viewer draws it.
std::vector<std::string> Pages(testsupport::TestMachine& m, const std::string& name,
                               const std::string& bytes) {
  m.WriteFile("res2/" + name, bytes);
  std::vector<std::string> pages;
  m.Run([&] {
    static reader::Article article;
    reader::LoadArticle(name, article);
    platform::console::SetTextAttribute(0x0F);  // as the contents menu leaves it
    for (int p = 1; p <= article.pageCount; ++p) {
      reader::ShowPage(static_cast<std::uint8_t>(p), article);
      const auto& text = platform::Vga().text;
      // Each cell is a character byte and an attribute byte, 160 to a row, so the comparison
      // covers colours as well as text. The copy is taken before the next page is drawn over it.
      pages.emplace_back(text.begin() + 160, text.begin() + 24 * 160);  // rows 2..24
    }
  });
  return pages;
}

TEST(Article, AFileMadeElsewhereDecodesToASourceThatShowsTheSame) {
  // Page 2 starts in the reader's white on black although page 1 ended in
  // yellow; odd digits after markers; a background the text mode lacks.
  const std::string bytes = "A\r\nT\r\n" + kFg + "Eamarillo\r\n" + CrLf(22, "y") + "blanco " + kFg +
                            "e" + kBg + "9x" + kBg + "\r\n" + kBg + "3z\r\n";
  Diagnostics d;
  const std::string source =
      DecodeArticle(ReaderLines(Bytes(bytes.begin(), bytes.end())), "A.TXT", d);
  Diagnostics e;
  const EncodedArticle again = EncodeArticle(source, "a.txt", e);
  // With errors the encoded bytes would be empty and there would be nothing worth drawing, so the
  // test stops here and prints the source.
  ASSERT_FALSE(e.HasErrors()) << source;
  testsupport::TestMachine m;
  EXPECT_EQ(Pages(m, "ORIG.TXT", bytes), Pages(m, "AGAIN.TXT", again.bytes));
}

TEST(Article, TheSampleIssueIsBuiltFromItsSources) {
  int articles = 0;
  for (const auto& entry : fs::directory_iterator(testing::kSampleSources / "articles")) {
    const std::string source = testing::ReadBytes(entry.path());
    Diagnostics d;
    const EncodedArticle a = EncodeArticle(source, entry.path().filename().string(), d);
    ASSERT_FALSE(d.HasErrors()) << entry.path();
    std::string upper = entry.path().stem().string();
    // std::toupper is undefined for negative values other than EOF, which a plain char above 7Fh
    // may be, hence the cast to unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(a.bytes, testing::ReadBytes(testing::kSampleIssue / "res2" / (upper + ".TXT")))
        << upper;
    Diagnostics back;
    EXPECT_EQ(DecodeArticle(ReaderLines(Bytes(a.bytes.begin(), a.bytes.end())), upper, back),
              source)
        << upper;
    ++articles;
  }
  // Without this, an empty articles directory would let the test pass having compared nothing.
  EXPECT_GT(articles, 0);
}

}  // namespace
}  // namespace magtool
