// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/magazine_index.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_machine.h"

namespace reader {
namespace {

using testsupport::TestMachine;

// Writes `text` as the index file and reads it into an emptied index.
void ReadIndexText(TestMachine& machine, const std::string& text) {
  machine.WriteFile("res2/kormalin.ini", text);
  ResetMagazineIndex();
  ASSERT_FALSE(machine.Run([] { ReadIndex("kormalin.ini"); }));
}

TEST(TrimBlanks, RemovesOuterBlanksAndRunsOfBlanksOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  Editorial   <EDIT.TXT ", "Editorial <EDIT.TXT"},
      {"", ""},
      {"   ", ""},
      {"a  b    c", "a b c"},
      {"\ta \t  b\t", "\ta \t b\t"},  // tabs stay
  };
  for (const Case& c : cases) {
    platform::ShortString<120> text(c.in);
    TrimBlanks(text);
    EXPECT_EQ(text.str(), c.out) << '"' << c.in << '"';
  }
}

TEST(ReadIndex, SplitsArticleLinesAtTheFirstLessThan) {
  TestMachine machine;
  ReadIndexText(machine,
                "[articulos]\r\n"
                "Editorial <EDIT.TXT\r\n"
                "Editorial<EDIT.TXT\r\n"
                "<EDIT.TXT\r\n"
                "EDIT.TXT\r\n"
                "Editorial <EDIT.TXT>\r\n"
                "Mas de veinte letras aqui <A.TXT\r\n"
                "   Dos   blancos  <B.TXT  \r\n"
                "a <b<c\r\n"
                "[fin_articulos]\r\n");
  struct Slot {
    std::string title, file;
  } expected[] = {
      {"Editorial", "EDIT.TXT"},  {"Editoria", "EDIT.TXT"},
      {"", "EDIT.TXT"},           {"", "EDIT.TXT"},
      {"Editorial", "EDIT.TXT>"}, {"Mas de veinte letras", "A.TXT"},
      {"Dos blancos", "B.TXT"},   {"a", "b<c"},
  };
  ASSERT_EQ(MagazineIndex.articleCount, std::size(expected));
  for (std::size_t k = 1; k <= std::size(expected); ++k) {
    EXPECT_EQ(MagazineIndex.articles[k].menuTitle.str(), expected[k - 1].title) << k;
    EXPECT_EQ(MagazineIndex.articles[k].fileName.str(), expected[k - 1].file) << k;
  }
}

TEST(ReadIndex, KeywordRules) {
  struct Case {
    const char* what;
    std::string file;
    std::string intro, music;
  } cases[] = {
      {"plain", "[intro_img]\r\npic.pcx\r\n[sound]\r\nsong.hsc\r\n", "pic.pcx", "song.hsc"},
      {"other case", "[INTRO_IMG]\r\npic.pcx\r\n[Sound]\r\nsong.hsc\r\n", "", ""},
      {"blanks around", " [intro_img]\r\npic.pcx\r\n[sound] \r\nsong.hsc\r\n", "", ""},
      {"comment", "#[intro_img]\r\n# [sound]\r\nsong.hsc\r\n", "", ""},
      {"value as written", "[intro_img]\r\n pic.pcx \r\n[sound]\r\n#song.hsc\r\n", " pic.pcx ",
       "#song.hsc"},
      {"value cut to 12", "[intro_img]\r\nverylongname.pcx\r\n", "verylongname", ""},
      {"value line tested again", "[intro_img]\r\n[sound]\r\nsong.hsc\r\n", "[sound]", "song.hsc"},
      {"second keyword replaces", "[sound]\r\na.hsc\r\n[sound]\r\nb.hsc\r\n", "", "b.hsc"},
      {"keyword on the last line", "[intro_img]\r\nold.pcx\r\n[intro_img]", "", ""},
      {"line feeds end no line", "[sound]\nx.hsc\r\ny.hsc\r\n", "", ""},
      {"Ctrl-Z ends the file", "[sound]\r\na.hsc\r\n\x1A[sound]\r\nb.hsc\r\n", "", "a.hsc"},
  };
  TestMachine machine;
  for (const Case& c : cases) {
    ReadIndexText(machine, c.file);
    EXPECT_EQ(MagazineIndex.introPicture.str(), c.intro) << c.what;
    EXPECT_EQ(MagazineIndex.musicModule.str(), c.music) << c.what;
    EXPECT_EQ(MagazineIndex.articleCount, 0) << c.what;
  }
}

TEST(ReadIndex, ListCounting) {
  std::string fourteen;
  for (int k = 1; k <= 14; ++k)
    fourteen += "T" + std::to_string(k) + " <F" + std::to_string(k) + "\r\n";
  struct Case {
    const char* what;
    std::string file;
    int count;
  } cases[] = {
      {"no list", "[sound]\r\na.hsc\r\n", 0},
      {"empty list", "[articulos]\r\n[fin_articulos]\r\n", 0},
      {"end line with blanks", "[articulos]\r\nA <a\r\n   [fin_articulos]  \r\nB <b\r\n", 1},
      {"empty lines count", "[articulos]\r\n\r\nA <a\r\n\r\n[fin_articulos]", 3},
      {"no end line", "[articulos]\r\nA <a\r\nB <b\r\nC <c\r\n", 3},
      {"no end line, no last line end", "[articulos]\r\nA <a\r\nB <b", 2},
      {"list keyword on the last line", "[articulos]", 0},
      {"more than 12", "[articulos]\r\n" + fourteen + "[fin_articulos]\r\n", 12},
      {"more than 12, no end line", "[articulos]\r\n" + fourteen + fourteen, 12},
      // The slot number goes on: the first end line has taken slot 2.
      {"second list",
       "[articulos]\r\nA <a\r\n[fin_articulos]\r\n[articulos]\r\nB <b\r\n[fin_articulos]", 3},
  };
  TestMachine machine;
  for (const Case& c : cases) {
    ReadIndexText(machine, c.file);
    EXPECT_EQ(MagazineIndex.articleCount, c.count) << c.what;
  }
}

TEST(ReadIndex, InsideTheListEveryLineIsAnArticle) {
  TestMachine machine;
  ReadIndexText(machine,
                "# issue one\r\n"
                "[articulos]\r\n"
                "#Notas <NOTAS.TXT\r\n"
                "\r\n"
                "[sound]\r\n"
                "[fin_articulos]\r\n"
                "# after the list the outside rules hold again\r\n"
                "[sound]\r\n"
                "song.hsc\r\n");
  ASSERT_EQ(MagazineIndex.articleCount, 3);
  EXPECT_EQ(MagazineIndex.articles[1].menuTitle.str(), "#Notas");
  EXPECT_EQ(MagazineIndex.articles[1].fileName.str(), "NOTAS.TXT");
  EXPECT_TRUE(MagazineIndex.articles[2].menuTitle.empty());
  EXPECT_TRUE(MagazineIndex.articles[2].fileName.empty());
  EXPECT_EQ(MagazineIndex.articles[3].fileName.str(), "[sound]");
  EXPECT_EQ(MagazineIndex.musicModule.str(), "song.hsc");
}

TEST(ReadIndex, LinesBeyondTheTwelfthSlotAreDropped) {
  TestMachine machine;
  std::string list = "[articulos]\r\n";
  for (int k = 1; k <= 300; ++k)
    list += "T" + std::to_string(k) + " <F" + std::to_string(k) + "\r\n";
  ReadIndexText(machine, list + "[fin_articulos]\r\n[intro_img]\r\npic.pcx\r\n");
  EXPECT_EQ(MagazineIndex.articleCount, 12);
  EXPECT_EQ(MagazineIndex.articles[12].fileName.str(), "F12");
  EXPECT_TRUE(MagazineIndex.articles[0].fileName.empty());
  EXPECT_EQ(MagazineIndex.introPicture.str(), "pic.pcx");
}

TEST(ReadIndex, LongLinesAreCutTo120Characters) {
  TestMachine machine;
  // 118 blanks, then "A <" at 119-121: the "<" is cut off with the rest.
  ReadIndexText(machine, "[articulos]\r\n" + std::string(118, ' ') + "A <FILE\r\n[fin_articulos]");
  ASSERT_EQ(MagazineIndex.articleCount, 1);
  EXPECT_EQ(MagazineIndex.articles[1].fileName.str(), "A");
  EXPECT_TRUE(MagazineIndex.articles[1].menuTitle.empty());
}

TEST(ReadIndex, MissingFileIsRunTimeError2) {
  TestMachine machine;
  auto halt = machine.Run([] { ReadIndex("kormalin.ini"); });
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 2);
  EXPECT_EQ(halt->report.rfind("Runtime error 002 at ", 0), 0u) << halt->report;
}

}  // namespace
}  // namespace reader
