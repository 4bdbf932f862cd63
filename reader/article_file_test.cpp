// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/article_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace reader {
namespace {

using testsupport::TestMachine;

std::unique_ptr<Article> Load(TestMachine& machine, const std::string& text) {
  machine.WriteFile("res2/art.txt", text);
  auto article = std::make_unique<Article>();
  EXPECT_FALSE(machine.Run([&] { LoadArticle("art.txt", *article); }));
  return article;
}

std::vector<std::string> BodyLines(const Article& article) {
  std::vector<std::string> lines;
  for (int k = 1; k <= article.lineCount; ++k) lines.push_back(article.lines[k].str());
  return lines;
}

TEST(LoadArticle, LineEndsAndCtrlZ) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string file;
    std::string author, title;
    Lines body;
  } cases[] = {
      {"empty file", "", "", "", {}},
      {"one line", "Ana", "Ana", "", {}},
      {"CR LF", "Ana\r\nTema\r\nuno\r\ndos", "Ana", "Tema", {"uno", "dos"}},
      {"CR alone", "Ana\rTema\runo\rdos\r", "Ana", "Tema", {"uno", "dos"}},
      {"LF alone is a byte of the line",
       "Ana Lopez\nTema\nuno\ndos\n",
       "Ana Lopez\nTema\nuno\nd",
       "",
       {}},
      {"ends in CR LF", "Ana\r\nTema\r\nuno\r\n", "Ana", "Tema", {"uno"}},
      {"ends in CR LF CR LF", "Ana\r\nTema\r\nuno\r\n\r\n", "Ana", "Tema", {"uno", ""}},
      {"1Ah mid-line", "Ana\r\nTema\r\nuno\r\ndo\x1As\r\ntres\r\n", "Ana", "Tema", {"uno", "do"}},
      {"1Ah after the last line end", "Ana\r\nTema\r\nuno\r\n\x1A", "Ana", "Tema", {"uno"}},
      {"130-byte line",
       "Ana\r\nTema\r\n" + std::string(130, 'x') + "\r\nsigue",
       "Ana",
       "Tema",
       {std::string(120, 'x'), "sigue"}},
      {"25-character author and title",
       "  Autor de veinticinco  \r\nUn titulo de 25 letras!!\r\n",
       "  Autor de veinticin",
       "Un titulo de 25 letr",
       {}},
  };
  TestMachine machine;
  for (const Case& c : cases) {
    auto article = Load(machine, c.file);
    EXPECT_EQ(article->author.str(), c.author) << c.what;
    EXPECT_EQ(article->title.str(), c.title) << c.what;
    EXPECT_EQ(BodyLines(*article), c.body) << c.what;
  }
}

TEST(LoadArticle, PageCounts) {
  struct Case {
    int lines, lineCount, pageCount;
  } cases[] = {
      {0, 0, 0}, {23, 23, 1}, {24, 24, 2}, {46, 46, 2}, {47, 47, 3}, {315, 315, 14}, {400, 315, 14},
  };
  TestMachine machine;
  for (const Case& c : cases) {
    std::string text = "Ana\r\nTema\r\n";
    for (int k = 1; k <= c.lines; ++k) text += "linea " + std::to_string(k) + "\r\n";
    auto article = Load(machine, text);
    EXPECT_EQ(article->lineCount, c.lineCount) << c.lines;
    EXPECT_EQ(article->pageCount, c.pageCount) << c.lines;
    if (c.lineCount > 0) {
      EXPECT_EQ(article->lines[c.lineCount].str(), "linea " + std::to_string(c.lineCount));
    }
  }
}

TEST(LoadArticle, UsesTheFirst12CharactersOfTheName) {
  TestMachine machine;
  machine.WriteFile("res2/ABCDEFGH.TXT", "Ana\r\nTema\r\n");
  Article article;
  ASSERT_FALSE(machine.Run([&] { LoadArticle("abcdefgh.txtX", article); }));
  EXPECT_EQ(article.author.str(), "Ana");
}

TEST(LoadArticle, FileErrors) {
  TestMachine machine;
  Article article;
  auto missing = machine.Run([&] { LoadArticle("nada.txt", article); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->exit_code, 2);

  std::filesystem::remove_all(machine.dir() / "res2");
  auto no_directory = machine.Run([&] { LoadArticle("nada.txt", article); });
  ASSERT_TRUE(no_directory);
  EXPECT_EQ(no_directory->exit_code, 3);
}

}  // namespace
}  // namespace reader
