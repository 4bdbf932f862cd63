// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/page_viewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine.h"
#include "platform/vga_state.h"
#include "tests/support/test_machine.h"

namespace reader {
namespace {

using testsupport::AttributeAt;
using testsupport::TestMachine;
using testsupport::TextAt;
using testsupport::TextRow;

constexpr std::uint8_t Up = 0x48, Down = 0x50, Left = 0x4B, Right = 0x4D;
const std::string Blank80(80, ' ');

class PageViewer : public ::testing::Test {
 protected:
  // The screen as the contents menu leaves it: cleared, white on black.
  void SetUp() override {
    platform::console::Initialise();
    platform::console::SetTextAttribute(0x0F);
    platform::console::ClearScreen();
  }

  void WriteArticle(const std::string& author, const std::string& title,
                    const std::vector<std::string>& body) {
    std::string text = author + "\r\n" + title + "\r\n";
    for (const std::string& line : body) text += line + "\r\n";
    machine.WriteFile("res2/art.txt", text);
  }

  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k) lines.push_back("linea " + std::to_string(k));
    return lines;
  }

  // Views the article with the extended keys `scans`. With `esc` the viewer
  // returns; without, it halts waiting for a key (124), showing the page.
  int View(const std::vector<std::uint8_t>& scans, bool esc = true) {
    for (std::uint8_t scan : scans) machine.host().TypeExtended(scan);
    if (esc) machine.host().TypeChar(27);
    auto halt = machine.Run([] { ViewArticle("art.txt"); });
    return halt ? halt->exit_code : 0;
  }

  static std::string Counter() { return TextAt(65, 25, 7); }

  static bool Attributes(int row, int from, int to, std::uint8_t attribute) {
    for (int column = from; column <= to; ++column) {
      if (AttributeAt(column, row) != attribute) return false;
    }
    return true;
  }

  TestMachine machine;
};

TEST_F(PageViewer, Frame) {
  WriteArticle(
      "Ana \xA6"
      "4Lopez",
      "Tema", {"uno"});
  ASSERT_EQ(View({}), 0);
  EXPECT_EQ(TextAt(1, 1, 21), " \xFA\xFE KORMALINTA #1 \xFE\xFA ");
  EXPECT_TRUE(Attributes(1, 1, 20, 0x1E));
  EXPECT_EQ(TextAt(68, 1, 13), "-=[ Tema ]=- ");
  EXPECT_TRUE(Attributes(1, 68, 79, 0x1F));
  EXPECT_TRUE(Attributes(1, 21, 67, 0x1E));
  EXPECT_EQ(AttributeAt(80, 1), 0x1E);

  // The author as it stands: markers are ordinary characters there.
  EXPECT_EQ(TextAt(1, 25, 63),
            " Por : Ana \xA6"
            "4Lopez" +
                std::string(40, ' ') + "Pag :");
  EXPECT_TRUE(Attributes(25, 2, 7, 0x17));
  EXPECT_TRUE(Attributes(25, 8, 18, 0x1F));
  EXPECT_TRUE(Attributes(25, 19, 63, 0x17));
  EXPECT_EQ(AttributeAt(1, 25), 0x1E);
  EXPECT_EQ(Counter(), "1/1    ");
  EXPECT_TRUE(Attributes(25, 65, 69, 0x1F));
  EXPECT_EQ(platform::console::TextAttribute(), 0x0F);
}

TEST_F(PageViewer, TitleEndsAtColumn79) {
  struct Case {
    std::string title;
    int column;
  } cases[] = {{"", 72}, {"12345678901234567890", 52}, {" a ", 69}};
  for (const Case& c : cases) {
    SetUp();
    WriteArticle("Autor de veinte letr", c.title, {});
    ASSERT_EQ(View({}), 0);
    EXPECT_EQ(TextAt(c.column, 1, static_cast<int>(c.title.size()) + 9), "-=[ " + c.title + " ]=- ")
        << '"' << c.title << '"';
    EXPECT_EQ(TextAt(c.column - 1, 1, 1), " ");
    EXPECT_EQ(TextAt(8, 25, 21), "Autor de veinte letr ");
  }
}

TEST_F(PageViewer, ColourMarkers) {
  // Each line is written on a fresh page, white on black.
  struct Case {
    const char* what;
    std::string line, shown;
    std::vector<std::uint8_t> attributes;
  } cases[] = {
      {"plain", "ab", "ab", {0x0F, 0x0F}},
      {"A6h 'a' vanishes",
       "x\xA6"
       "ay",
       "xy",
       {0x0F, 0x0F}},
      {"A6h digit",
       "\xA6"
       "4x",
       "x",
       {0x04}},
      {"A6h letter",
       "\xA6"
       "Ax\xA6"
       "Fy",
       "xy",
       {0x0A, 0x0F}},
      {"A7h 'a' is green",
       "\xA7"
       "ax",
       "x",
       {0x2F}},
      {"A7h '9' is blue",
       "\xA7"
       "9x",
       "x",
       {0x1F}},
      {"A7h 'F' is 7",
       "\xA7"
       "Fx\xA7"
       "0y",
       "xy",
       {0x7F, 0x0F}},
      {"A7h 'g' unknown",
       "\xA7"
       "gx",
       "x",
       {0x0F}},
      {"A6h A6h '4'",
       "\xA6\xA6"
       "4",
       "4",
       {0x0F}},
      {"marker at the line end", "ab\xA7", "ab", {0x0F, 0x0F}},
      {"both",
       "\xA7"
       "1\xA6"
       "Ex",
       "x",
       {0x1E}},
  };
  for (const Case& c : cases) {
    SetUp();
    WriteArticle("a", "t", {c.line});
    ASSERT_EQ(View({}), 0) << c.what;
    const int n = static_cast<int>(c.shown.size());
    EXPECT_EQ(TextRow(2), c.shown + std::string(80 - n, ' ')) << c.what;
    for (int i = 0; i < n; ++i) EXPECT_EQ(AttributeAt(i + 1, 2), c.attributes[i]) << c.what << i;
    EXPECT_TRUE(Attributes(2, n + 1, 80, 0x07)) << c.what;
  }
}

TEST_F(PageViewer, ColoursCarryWithinAPageButNotToTheNext) {
  std::vector<std::string> body = Numbered(24);
  body[0] = "primera";
  body[21] =
      "\xA7"
      "4rojo";
  body[22] = "roja";
  body[23] = "segunda";
  WriteArticle("a", "t", body);

  ASSERT_EQ(View({}, false), 124);
  EXPECT_EQ(TextAt(1, 23, 5), "rojo ");
  EXPECT_TRUE(Attributes(23, 1, 4, 0x4F));
  EXPECT_EQ(TextAt(1, 24, 5), "roja ");
  EXPECT_TRUE(Attributes(24, 1, 4, 0x4F));

  // The same page drawn again starts white on black.
  ASSERT_EQ(View({Up}, false), 124);
  EXPECT_TRUE(Attributes(2, 1, 7, 0x0F));

  // A 24-line article's page 2: line 24 on row 2, the rest blank grey.
  ASSERT_EQ(View({Down}, false), 124);
  EXPECT_EQ(TextRow(2), "segunda" + std::string(73, ' '));
  EXPECT_TRUE(Attributes(2, 1, 7, 0x0F));
  EXPECT_TRUE(Attributes(2, 8, 80, 0x07));
  for (int row = 3; row <= 24; ++row) {
    EXPECT_EQ(TextRow(row), Blank80) << row;
    EXPECT_TRUE(Attributes(row, 1, 80, 0x07)) << row;
  }
  EXPECT_EQ(Counter(), "2/2    ");
}

TEST_F(PageViewer, PagesOfA315LineArticle) {
  WriteArticle("a", "t", Numbered(315));
  ASSERT_EQ(View(std::vector<std::uint8_t>(12, Down), false), 124);
  EXPECT_EQ(TextAt(1, 2, 10), "linea 277 ");
  EXPECT_EQ(TextAt(1, 24, 10), "linea 299 ");
  EXPECT_EQ(Counter(), "13/14  ");

  ASSERT_EQ(View(std::vector<std::uint8_t>(20, Right), false), 124);
  EXPECT_EQ(TextAt(1, 2, 10), "linea 300 ");
  EXPECT_EQ(TextAt(1, 17, 10), "linea 315 ");
  for (int row = 18; row <= 24; ++row) EXPECT_EQ(TextRow(row), Blank80) << row;
  EXPECT_EQ(Counter(), "14/14  ");
}

TEST_F(PageViewer, CounterBlanksWhatALongerOneLeft) {
  WriteArticle("a", "t", Numbered(300));
  ASSERT_EQ(View(std::vector<std::uint8_t>(9, Down), false), 124);
  EXPECT_EQ(Counter(), "10/14  ");
  ASSERT_EQ(View({Down, Right, Right, Right, Right, Right, Right, Right, Right, Left}, false), 124);
  EXPECT_EQ(Counter(), "9/14   ");
  EXPECT_TRUE(Attributes(25, 65, 70, 0x1F));
}

TEST_F(PageViewer, StopsAtTheFirstAndTheLastPage) {
  struct Case {
    std::vector<std::uint8_t> scans;
    const char* row2;
    const char* counter;
  } cases[] = {
      {{Up}, "linea 1 ", "1/2    "},
      {{Left, Left, Down}, "linea 24", "2/2    "},
      {{Down, Down, Right}, "linea 24", "2/2    "},
      {{Down, Down, Up}, "linea 1 ", "1/2    "},
      {{0x47, 0x51, 0x3B}, "linea 1 ", "1/2    "},  // Home, PgDn, F1: ignored
  };
  for (const Case& c : cases) {
    SetUp();
    WriteArticle("a", "t", Numbered(30));
    ASSERT_EQ(View(c.scans, false), 124);
    EXPECT_EQ(TextAt(1, 2, 8), c.row2);
    EXPECT_EQ(Counter(), c.counter);
  }
}

// A host that writes a mark on the screen when the key "a" is taken, so that
// a redraw after it shows.
class MarkingHost : public testsupport::VirtualHost {
 public:
  void KeyTaken(const platform::KeyEntry& key) override {
    VirtualHost::KeyTaken(key);
    if (key.name != "a") return;
    std::memcpy(&platform::Vga().text[platform::TextCellOffset(40, 10)], "m\x07k\x07", 4);
  }
};

TEST_F(PageViewer, OnlyTheArrowKeysRedrawThePage) {
  WriteArticle("a", "t", Numbered(30));
  struct Case {
    std::vector<std::uint8_t> scans;  // after "a"; 0: the character 'P'
    bool redrawn;
  } cases[] = {
      {{}, false},    {{0x47, 0x49, 0x51, 0x3B, 0x4F}, false},  // Home, PgUp, PgDn, F1, End
      {{0}, false},  // 'P', the code of Down, not extended
      {{Up}, true},  // page 1 drawn again
      {{Left}, true},
  };
  for (const Case& c : cases) {
    SetUp();
    MarkingHost host;
    platform::BootMachine(platform::Config(), &host);
    host.TypeChar('a');
    for (std::uint8_t scan : c.scans) {
      if (scan == 0) {
        host.TypeChar('P');
      } else {
        host.TypeExtended(scan);
      }
    }
    auto halt = machine.Run([] { ViewArticle("art.txt"); });
    ASSERT_TRUE(halt);
    ASSERT_EQ(halt->exit_code, 124);
    EXPECT_EQ(TextAt(40, 10, 2), c.redrawn ? "  " : "mk") << c.scans.size();
    EXPECT_EQ(TextAt(1, 2, 8), "linea 1 ");
  }
}

TEST_F(PageViewer, EscIsAlsoTheExtendedCode1Bh) {
  WriteArticle("a", "t", Numbered(3));
  machine.host().TypeExtended(0x1B);
  EXPECT_EQ(View({}, false), 0);
}

TEST_F(PageViewer, ALineFromRow24WrapsOntoTheStatusRowAndStays) {
  std::vector<std::string> body = Numbered(23);
  body[0] = std::string(100, 'w');  // row 2 wraps onto row 3 ...
  body[1] = "abc";                  // ... where line 2 writes over it
  body[22] = std::string(100, 'z');
  WriteArticle("a", "t", body);
  ASSERT_EQ(View({Down}), 0);
  EXPECT_EQ(TextRow(2), std::string(80, 'w'));
  EXPECT_EQ(TextRow(3), "abc" + std::string(17, 'w') + std::string(60, ' '));
  EXPECT_EQ(TextRow(24), std::string(80, 'z'));
  EXPECT_EQ(TextAt(1, 25, 21), std::string(20, 'z') + " ");
  EXPECT_EQ(TextAt(59, 25, 12), "Pag : 1/1   ");
}

TEST_F(PageViewer, AnArticleWithoutBodyLinesIsOneEmptyPage) {
  machine.WriteFile("res2/art.txt", "Solo el autor");
  ASSERT_EQ(View({Down, Up, Up, Left, Right}, false), 124);
  EXPECT_EQ(TextAt(8, 25, 13), "Solo el autor");
  EXPECT_EQ(TextAt(72, 1, 8), "-=[  ]=-");
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(TextRow(row), Blank80) << row;
    EXPECT_TRUE(Attributes(row, 1, 80, 0x07)) << row;
  }
  EXPECT_EQ(Counter(), "1/1    ");
}

TEST_F(PageViewer, MissingArticleStopsBeforeDrawing) {
  auto halt = machine.Run([] { ViewArticle("nada.txt"); });
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 2);
  EXPECT_EQ(TextRow(1), Blank80);
  EXPECT_EQ(AttributeAt(1, 1), 0x0F);
}

TEST(ClearPageArea, BlanksRows2To24Only) {
  TestMachine machine;
  platform::console::SetTextAttribute(0x4E);
  platform::console::ClearScreen();
  ClearPageArea();
  EXPECT_EQ(AttributeAt(80, 1), 0x4E);
  EXPECT_EQ(AttributeAt(1, 2), 0x07);
  EXPECT_EQ(AttributeAt(80, 24), 0x07);
  EXPECT_EQ(AttributeAt(1, 25), 0x4E);
  EXPECT_EQ(platform::console::TextAttribute(), 0x4E);
}

TEST(PaintRowAttribute, ChangesOnlyTheAttributes) {
  TestMachine machine;
  platform::console::SetTextAttribute(0x07);
  platform::console::GotoXY(1, 5);
  platform::console::Write("texto");
  platform::console::SetTextAttribute(0x5A);
  PaintRowAttribute(5);
  EXPECT_EQ(TextAt(1, 5, 6), "texto ");
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(AttributeAt(column, 5), 0x5A) << column;
  EXPECT_EQ(AttributeAt(1, 4), 0x07);
  EXPECT_EQ(AttributeAt(1, 6), 0x07);
}

}  // namespace
}  // namespace reader
