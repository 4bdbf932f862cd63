// SPDX-License-Identifier: GPL-3.0-or-later
// export site's parts: the issues' titles, folder names and order, the
// search index, and the site's files (one reader for the whole site, per
// issue only its own; an unreadable issue on the shelf, marked).
// tests/web/site.sh opens the site in a browser.
#include "tools/magtool/jobs/export_site.h"

#include <gtest/gtest.h>

#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/jobs/issue_folders.h"
#include "tools/magtool/jobs/search_index.h"

namespace magtool {
namespace {

using testing::kSourceRoot;
using testing::ReadBytes;
using testing::WriteBytes;

TEST(ExportSite, TitlesFromTheIndexOrTheFolder) {
  EXPECT_EQ(IssueTitle(kSourceRoot / "examples" / "issue2"), "KORMALINTA #2");
  TempDir dir("magtool-site");
  WriteBytes(dir.path() / "numero-7" / "res2" / "kormalin.ini", "[intro_img]\r\n");
  EXPECT_EQ(IssueTitle(dir.path() / "numero-7"), "numero-7");
  WriteBytes(dir.path() / "b" / "res2" / "KORMALIN.INI", "; Revista \x82poca\r\n[intro_img]\r\n");
  EXPECT_EQ(IssueTitle(dir.path() / "b"), "Revista época");  // code page 437
}

TEST(ExportSite, FolderNamesAndOrder) {
  EXPECT_EQ(SiteFolderNames({"a/issue1", "b/issue1", "c/x y", "d/covers", "e/.hidden"}),
            (std::vector<std::string>{"issue1", "issue1-2", "issue3", "covers-2", "issue5"}));
  TempDir dir("magtool-site");
  for (const char* name : {"n10", "n2", "n1", "notes"}) fs::create_directories(dir.path() / name);
  for (const char* name : {"n10", "n2", "n1"}) fs::create_directories(dir.path() / name / "RES2");
  const std::vector<fs::path> order = IssueFoldersOf({dir.path().string()});
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].filename(), "n1");
  EXPECT_EQ(order[1].filename(), "n2");
  EXPECT_EQ(order[2].filename(), "n10");
  // Named issues keep the order they were named in; a folder that is neither
  // is taken as an issue.
  const std::vector<fs::path> named =
      IssueFoldersOf({(dir.path() / "n2").string(), (dir.path() / "notes").string()});
  EXPECT_EQ(named, (std::vector<fs::path>{dir.path() / "n2", dir.path() / "notes"}));
}

TEST(ExportSite, SearchIndexHoldsFoldedWordsAndTheirLines) {
  IssueText text;
  text.contents.count = 1;
  text.contents.titles = {"Cartas"};
  text.contents.pages = {2};
  text.pages = {{1, 1, {"Un camión", "", ""}}, {1, 2, {"", "CAMIONES <b>"}}};
  const std::string script =
      SearchIndexScript({{"issue2", "KORMALINTA #2", &text}, {"issue3", "Roto", nullptr}});
  EXPECT_NE(script.find("\"words\":\"b camion camiones un\""), std::string::npos) << script;
  // b, camion, camiones, un: page 0 row 1 is 1, page 1 row 2 is 32 + 2; lines as shown.
  EXPECT_NE(script.find("\"hits\":[\n[34],\n[1],\n[34],\n[1]]"), std::string::npos) << script;
  EXPECT_NE(script.find("[0,1,2,[\"\",\"CAMIONES \\u003cb>\"]]"), std::string::npos) << script;
  // A word on several lines: the first, then the differences.
  text.pages[1].lines = {"", "camion", "un camion"};
  EXPECT_NE(SearchIndexScript({{"i", "t", &text}}).find("[1,33,1]"), std::string::npos);
  EXPECT_NE(script.find("{\"dir\":\"issue3\",\"title\":\"Roto\",\"articles\":[]}"),
            std::string::npos);
}

TEST(ExportSite, OneReaderForTheSiteAndAnUnreadableIssueMarked) {
  if (!HaveWebEdition()) GTEST_SKIP() << "no web edition in this magtool";
  TempDir dir("magtool-site");
  fs::create_directories(dir.path() / "roto" / "res2");
  const SiteResult r = ExportSite({kSourceRoot / "examples" / "issue2", dir.path() / "roto"},
                                  dir.path() / "out", {});
  ASSERT_EQ(r.issues.size(), 2u);
  EXPECT_TRUE(r.issues[0].error.empty());
  EXPECT_EQ(r.issues[0].pages, 10);
  EXPECT_NE(r.issues[1].error.find("Runtime error 002"), std::string::npos) << r.issues[1].error;
  const fs::path out = dir.path() / "out";
  std::vector<std::string> in_issue;
  for (const auto& e : fs::directory_iterator(out / "issue2"))
    in_issue.push_back(e.path().filename().string());
  std::sort(in_issue.begin(), in_issue.end());
  EXPECT_EQ(in_issue, (std::vector<std::string>{"index.html", "issue-data.js"}));
  EXPECT_TRUE(fs::exists(out / "magview.js"));
  EXPECT_TRUE(fs::exists(out / "covers" / "issue2.png"));
  EXPECT_FALSE(fs::exists(out / "roto"));
  const std::string shelf = ReadBytes(out / "index.html");
  EXPECT_NE(shelf.find("class=\"issue unreadable\" id=\"issue-roto\""), std::string::npos);
  EXPECT_NE(ReadBytes(out / "issue2" / "index.html").find("src=\"../magview.js\""),
            std::string::npos);
  // An earlier export is replaced; anything else is not.
  EXPECT_NO_THROW(ExportSite({kSourceRoot / "examples" / "issue2"}, out, {}));
  EXPECT_THROW(ExportSite({kSourceRoot / "examples" / "issue2"}, dir.path() / "roto", {}), Error);
}

// A file the reader opens that the site cannot carry (here an article, a
// link out of the data folder) is named for its issue, which is marked as
// not running as magview does.
TEST(ExportSite, AnIssueLackingAFileTheReaderOpensIsSaid) {
  if (!HaveWebEdition()) GTEST_SKIP() << "no web edition in this magtool";
  testing::IssueCopy issue;
  TempDir dir("magtool-site");
  WriteBytes(dir.path() / "outside.txt", "secret");
  fs::remove(issue.res2("EDITOR.TXT"));
  fs::create_symlink(dir.path() / "outside.txt", issue.res2("EDITOR.TXT"));
  const SiteResult r = ExportSite({issue.dir()}, dir.path() / "out", {});
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_TRUE(r.issues[0].error.empty()) << r.issues[0].error;
  EXPECT_EQ(r.issues[0].refused,
            (std::vector<std::string>{"EDITOR.TXT: the reader cannot open it (path not found)"}));
  EXPECT_FALSE(r.issues[0].complete);
  EXPECT_TRUE(ExportSite({kSourceRoot / "examples" / "issue2"}, dir.path() / "out2", {})
                  .issues[0]
                  .complete);
}

}  // namespace
}  // namespace magtool
