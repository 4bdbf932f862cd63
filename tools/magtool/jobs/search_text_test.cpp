// SPDX-License-Identifier: GPL-3.0-or-later
// Search over the text of the sample issues: folding, word starts, and the
// hits of a table of queries, from the text the reader shows.
#include "tools/magtool/jobs/search_text.h"

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tools/magtool/base/issue_copy_for_tests.h"

namespace magtool {
namespace {

using testing::kSourceRoot;

TEST(Search, FoldsCaseAndAccentsButNotEnye) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Camión", "camion"}, {"ÁÉÍÓÚÜ", "aeiouu"}, {"Ñandú", "ñandu"},
      {"ça ÿ", "ca y"},     {"3C8h", "3c8h"},     {"«Ωµ»", "«ωµ»"}};
  for (const auto& [text, folded] : cases) EXPECT_EQ(Fold(text), folded) << text;
  EXPECT_EQ(Words(Fold("«El disquete, de 3,5 pulgadas»")),
            (std::vector<std::string>{"el", "disquete", "de", "3", "5", "pulgadas"}));
}

std::vector<std::string> Found(const IssueText& text, const std::vector<std::string>& query) {
  std::vector<std::string> where;
  for (const Hit& h : Find(text, query))
    where.push_back(std::to_string(h.article) + ":" + std::to_string(h.page) + ":" +
                    std::to_string(h.row));
  return where;
}

TEST(Search, TableOfQueriesOverTheSecondIssue) {
  const IssueText text = ReadIssueText(kSourceRoot / "examples" / "issue2");
  ASSERT_EQ(text.contents.count, 6);
  ASSERT_EQ(text.pages.size(), 10u);
  struct Case {
    std::vector<std::string> query;
    std::vector<std::string> hits;  // article:page:row
  };
  const std::vector<Case> cases = {
      {{"camion"}, {"5:1:5", "5:2:10"}},    // both pages of the letters, accent folded
      {{"CAMIÓN", "juguete"}, {"5:2:10"}},  // every word on the line
      {{"camión juguete"}, {"5:2:10"}},     // words in one argument
      {{"cami"}, {"5:1:5", "5:2:10"}},      // a word's start
      {{"amion"}, {}},                      // not the middle of one
      {{"plasma"}, {"4:1:1", "4:1:17", "6:1:10"}},
      {{"3c8h"}, {"4:2:8"}},
      {{"zzz"}, {}},
      {{"", " "}, {}},  // no words: nothing
  };
  for (const Case& c : cases) EXPECT_EQ(Found(text, c.query), c.hits) << c.query[0];
  // The line as shown, trailing blanks dropped.
  EXPECT_EQ(Find(text, {"juguete"}).at(0).line,
            "«El disquete llegó doblado, dentro de la caja de un camión de juguete.»");
}

TEST(Search, FindCommandAcrossAFolderOfIssuesAndAnUnreadableOne) {
  TempDir run("magtool-find");
  fs::create_directories(run.path() / "broken" / "res2");
  const auto r = testsupport::RunProcess({MAGTOOL_PATH, "find", (kSourceRoot / "examples").string(),
                                          (run.path() / "broken").string(), "Camion"});
  const std::string issue2 = (kSourceRoot / "examples" / "issue2").string();
  EXPECT_EQ(r.out, issue2 + " 5:1: «Mi hermano reparte con un camión y se lleva la revista en " +
                       "el portátil.»\n" + issue2 +
                       " 5:2: «El disquete llegó doblado, dentro de la caja de un camión de " +
                       "juguete.»\n");
  EXPECT_EQ(r.exit_code, 1);  // the broken issue
  EXPECT_NE(r.err.find("broken: not searched: Runtime error 002"), std::string::npos) << r.err;

  const auto none = testsupport::RunProcess(
      {MAGTOOL_PATH, "find", (kSourceRoot / "examples" / "issue1").string(), "camion"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.out, "");
  const auto no_words = testsupport::RunProcess({MAGTOOL_PATH, "find", issue2});
  EXPECT_NE(no_words.exit_code, 0);
}

}  // namespace
}  // namespace magtool
