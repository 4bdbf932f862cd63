// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/contents_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/vga_state.h"
#include "reader/magazine_index.h"
#include "tests/support/test_machine.h"

namespace reader {
namespace {

using testsupport::AttributeAt;
using testsupport::TestMachine;
using testsupport::TextAt;

constexpr std::uint8_t ImageChar = 0xB1, ImageAttribute = 0x19;
constexpr std::uint8_t Up = 0x48, Down = 0x50, Left = 0x4B, Right = 0x4D;

struct Key {
  std::uint8_t character, scan;
};
constexpr Key Enter{13, 0}, Esc{27, 0};
constexpr Key Ext(std::uint8_t scan) {
  return {0, scan};
}

class ContentsMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string image;
    for (int cell = 0; cell < 2000; ++cell) {
      image.push_back(static_cast<char>(ImageChar));
      image.push_back(static_cast<char>(ImageAttribute));
    }
    machine.WriteFile("res2/kormali2.bin", image + "extra bytes are not read");
    platform::console::Initialise();
  }

  void Titles(const std::vector<std::string>& titles) {
    ResetMagazineIndex();
    for (std::size_t k = 0; k < titles.size(); ++k) {
      MagazineIndex.articles[k + 1].menuTitle = titles[k];
    }
    MagazineIndex.articleCount = static_cast<std::uint8_t>(titles.size());
  }

  // Types the keys ahead and runs the menu: its result, or 124 when it still
  // waits for a key after them (the screen then shows the menu as it is).
  int Menu(const std::vector<Key>& keys) {
    for (Key key : keys) {
      if (key.character == 0) {
        machine.host().TypeExtended(key.scan);
      } else {
        machine.host().TypeChar(key.character);
      }
    }
    int result = 0;
    auto halt = machine.Run([&] { result = ShowContents(); });
    return halt ? halt->exit_code : result;
  }

  // True when cells [from, to] of `row` carry `attribute`.
  static bool Attributes(int row, int from, int to, std::uint8_t attribute) {
    for (int column = from; column <= to; ++column) {
      if (AttributeAt(column, row) != attribute) return false;
    }
    return true;
  }

  TestMachine machine;
};

TEST_F(ContentsMenu, TitlesCentredOnColumn27OverTheImage) {
  Titles({"Editorial", "AB", "Mas de veinte letras", "X"});
  ASSERT_EQ(Menu({}), 124);
  EXPECT_EQ(TextAt(23, 11, 9), "Editorial");
  EXPECT_TRUE(Attributes(11, 23, 31, 0x4F));
  EXPECT_EQ(TextAt(26, 12, 2), "AB");
  EXPECT_TRUE(Attributes(12, 26, 27, 0x0F));
  EXPECT_EQ(TextAt(17, 13, 20), "Mas de veinte letras");
  EXPECT_TRUE(Attributes(13, 17, 36, 0x0F));
  EXPECT_EQ(TextAt(27, 14, 1), "X");
  // Only the title's own cells change.
  struct Span {
    int row, from, to;
  } spans[] = {{11, 23, 31}, {12, 26, 27}, {13, 17, 36}, {14, 27, 27}};
  for (const Span& s : spans) {
    EXPECT_EQ(AttributeAt(s.from - 1, s.row), ImageAttribute) << s.row;
    EXPECT_EQ(static_cast<std::uint8_t>(TextAt(s.to + 1, s.row, 1)[0]), ImageChar) << s.row;
    EXPECT_EQ(AttributeAt(s.to + 1, s.row), ImageAttribute) << s.row;
  }
  EXPECT_TRUE(Attributes(15, 1, 80, ImageAttribute));
  EXPECT_TRUE(Attributes(10, 1, 80, ImageAttribute));
}

TEST_F(ContentsMenu, HighlightMovesAndTheOldOneIsWhiteAgain) {
  Titles({"Uno", "Dos", "Tres"});
  ASSERT_EQ(Menu({Ext(Up)}), 124);
  EXPECT_TRUE(Attributes(13, 25, 28, 0x4F));  // "Tres" from 27 - 2
  EXPECT_TRUE(Attributes(11, 26, 28, 0x0F));
  EXPECT_TRUE(Attributes(12, 26, 28, 0x0F));
}

TEST_F(ContentsMenu, ArrowKeysWrapAround) {
  struct Case {
    std::vector<Key> keys;
    int result;
  } cases[] = {
      {{Enter}, 1},
      {{Ext(Up), Enter}, 3},
      {{Ext(Left), Enter}, 3},
      {{Ext(Down), Ext(Down), Ext(Down), Enter}, 1},
      {{Ext(Right), Ext(Right), Enter}, 3},
      {{Ext(Down), Ext(Up), Ext(Up), Ext(Up), Enter}, 2},
  };
  for (const Case& c : cases) {
    Titles({"Uno", "Dos", "Tres"});
    EXPECT_EQ(Menu(c.keys), c.result);
  }
}

TEST_F(ContentsMenu, OneArticleStaysHighlighted) {
  Titles({"Solo"});
  ASSERT_EQ(Menu({Ext(Down), Ext(Right), Ext(Up), Ext(Left)}), 124);
  EXPECT_TRUE(Attributes(11, 25, 28, 0x4F));
  EXPECT_EQ(Menu({Enter}), 1);
}

TEST_F(ContentsMenu, EscAndTheExtendedCodes1BhAnd0Dh) {
  Titles({"Uno", "Dos"});
  EXPECT_EQ(Menu({Esc}), -1);
  EXPECT_EQ(Menu({Ext(Down), Ext(0x1B)}), -1);
  EXPECT_EQ(Menu({Ext(Down), Ext(0x0D)}), 2);
}

TEST_F(ContentsMenu, OtherKeysChangeNothing) {
  Titles({"Uno", "Dos"});
  // 'P' and 'H' are the codes of Down and Up, but not extended.
  const std::vector<Key> others = {{'a', 0},  {'7', 0},  {'P', 0},  {'H', 0},  {' ', 0},
                                   Ext(0x3B), Ext(0x47), Ext(0x4F), Ext(0x49), Ext(0x51)};
  ASSERT_EQ(Menu(others), 124);
  EXPECT_TRUE(Attributes(11, 26, 28, 0x4F));
  EXPECT_TRUE(Attributes(12, 26, 28, 0x0F));
  std::vector<Key> chosen = others;
  chosen.push_back(Enter);
  EXPECT_EQ(Menu(chosen), 1);
}

TEST_F(ContentsMenu, AnEmptyTitleShowsNoHighlightButCanBeChosen) {
  Titles({"Uno", ""});
  ASSERT_EQ(Menu({Ext(Down)}), 124);
  EXPECT_TRUE(Attributes(12, 1, 80, ImageAttribute));
  EXPECT_TRUE(Attributes(11, 26, 28, 0x0F));
  EXPECT_EQ(Menu({Ext(Down), Enter}), 2);
}

TEST_F(ContentsMenu, ReturnsOnAClearedBlackScreenWithWhiteOnBlack) {
  Titles({"Uno"});
  platform::console::SetTextAttribute(0x9E);
  ASSERT_EQ(Menu({Enter}), 1);
  EXPECT_EQ(platform::console::TextAttribute(), 0x0F);
  EXPECT_EQ(platform::console::WhereX(), 1);
  EXPECT_EQ(platform::console::WhereY(), 1);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(testsupport::TextRow(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(Attributes(row, 1, 80, 0x0F)) << row;
  }
}

TEST_F(ContentsMenu, WithNoArticlesNothingIsDrawnAndEnterGivesZero) {
  Titles({});
  platform::console::SetTextAttribute(0x07);
  ASSERT_EQ(Menu({Ext(Down), Ext(Up)}), 124);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(Attributes(row, 1, 80, ImageAttribute)) << row;
  EXPECT_EQ(Menu({Ext(Down), Enter}), 0);
  EXPECT_EQ(platform::console::TextAttribute(), 0x0F);
  EXPECT_EQ(Menu({Ext(Left), Esc}), -1);
}

TEST(LoadScreenImage, CopiesTheFirst4000Bytes) {
  TestMachine machine;
  std::string image;
  for (int i = 0; i < 4000; ++i) image.push_back(static_cast<char>(i * 7));
  machine.WriteFile("res2/pantalla.bin", image + "tail");
  // Only 12 characters of the name count.
  ASSERT_FALSE(machine.Run([] { LoadScreenImage("pantalla.binXYZ"); }));
  const std::uint8_t* text = platform::Vga().text.data();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), 4000), image);
}

TEST(LoadScreenImage, MissingOrShortFileIsARunTimeError) {
  TestMachine machine;
  auto missing = machine.Run([] { LoadScreenImage("kormali2.bin"); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->exit_code, 2);

  machine.WriteFile("res2/kormali2.bin", std::string(3999, 'x'));
  auto shorter = machine.Run([] { LoadScreenImage("kormali2.bin"); });
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->exit_code, 100);
  EXPECT_EQ(testsupport::TextRow(1), std::string(80, ' '));  // nothing copied
}

}  // namespace
}  // namespace reader
