// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition export: what the site holds, and that it never overwrites
// what is not its own. (tests/web/export.sh runs the site in a browser.)
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/snapshot_reader.h"
#include "tools/magtool/export_html.h"
#include "tools/magtool/issue_copy_for_tests.h"

namespace magtool {
namespace {

// Without the web edition (a magtool built where em++ was missing) the
// export says so and writes nothing: checked here, and the tests that need
// the web edition are then skipped.
bool NoWebEdition() {
  if (HaveWebEdition()) return false;
  TempDir dir;
  try {
    ExportHtml(testing::kSampleIssue, dir.path() / "site", {});
    ADD_FAILURE() << "exported without the web edition";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("built without the web edition"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "site"));
  return true;
}

#define NEED_WEB_EDITION() \
  if (NoWebEdition()) GTEST_SKIP() << "magtool was built without the web edition"

TEST(Export, TheSiteRunsTheReaderOnTheIssueWithTheTextOfEveryPage) {
  NEED_WEB_EDITION();
  TempDir dir;
  const ExportResult r = ExportHtml(testing::kSampleIssue, dir.path() / "site", {});
  EXPECT_GT(r.articles, 0);
  EXPECT_EQ(r.data_files, std::distance(fs::directory_iterator(testing::kSampleIssue / "res2"),
                                        fs::directory_iterator()));
  EXPECT_TRUE(r.not_packed.empty());
  for (const char* file : {"index.html", "twister.html", "issue-data.js", "kormalinta.js",
                           "kormalinta.css", "magview.js", "twister.js"})
    EXPECT_TRUE(fs::exists(dir.path() / "site" / file)) << file;
  const std::string index = testing::ReadBytes(dir.path() / "site" / "index.html");
  EXPECT_NE(index.find("<script src=\"magview.js\">"), std::string::npos);
  EXPECT_NE(index.find("<script src=\"issue-data.js\">"), std::string::npos);
  // The text of a page as magview shows it: its second row, from the screen
  // magview itself shows after Enter on the first entry.
  const fs::path snaps = dir.path() / "snaps";
  const auto run =
      testsupport::RunProcess({MAGVIEW_PATH, "--display=none", "-C", testing::kSampleIssue.string(),
                               "--keys", "enter esc esc", "--snapshots", snaps.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto shots = testsupport::ReadSnapshots(snaps);
  ASSERT_GE(shots.size(), 2u);
  std::string row2(shots[1].text.begin() + 160, shots[1].text.begin() + 320);
  std::string chars;
  for (std::size_t i = 0; i < row2.size(); i += 2) chars += row2[i];
  std::string text = Cp437ToUtf8(chars);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  ASSERT_FALSE(text.empty());
  const std::size_t article = index.find("<details id=\"text-article-1\">");
  ASSERT_NE(article, std::string::npos);
  EXPECT_NE(index.find("<pre lang=\"es\">", article), std::string::npos);
  EXPECT_NE(index.find(text, article), std::string::npos) << text;
  EXPECT_NE(
      testing::ReadBytes(dir.path() / "site" / "issue-data.js").find("\"res2/kormalin.ini\":\""),
      std::string::npos);
}

// Only what the reader can open is packed: a name longer than 8.3 or a link
// out of the data folder is left out and named.
TEST(Export, FilesTheReaderCannotOpenAreLeftOut) {
  NEED_WEB_EDITION();
  testing::IssueCopy issue;
  testing::WriteBytes(issue.res2("a-long-name.txt"), "x");
  TempDir dir;
  testing::WriteBytes(dir.path() / "outside.txt", "secret");
  fs::create_symlink(dir.path() / "outside.txt", issue.res2("OUT.TXT"));
  const ExportResult r = ExportHtml(issue.dir(), dir.path() / "site", {});
  ASSERT_EQ(r.not_packed.size(), 2u);
  EXPECT_EQ(r.not_packed[0], "OUT.TXT: the reader cannot open it (path not found)");
  EXPECT_EQ(r.not_packed[1], "a-long-name.txt: not a name the reader can open (8.3, ASCII)");
  const std::string data = testing::ReadBytes(dir.path() / "site" / "issue-data.js");
  EXPECT_EQ(data.find("OUT.TXT"), std::string::npos);
  EXPECT_EQ(data.find("a-long-name"), std::string::npos);
}

TEST(Export, ReplacesAnEarlierExportButNoOtherFolder) {
  NEED_WEB_EDITION();
  TempDir dir;
  ExportOptions options;
  const fs::path site = dir.path() / "site";
  ExportHtml(testing::kSampleIssue, site, options);
  testing::WriteBytes(site / "stale.txt", "x");
  ExportHtml(testing::kSampleIssue, site, options);
  EXPECT_FALSE(fs::exists(site / "stale.txt"));

  const fs::path mine = dir.path() / "mine";
  testing::WriteBytes(mine / "notes.txt", "keep me");
  EXPECT_THROW(ExportHtml(testing::kSampleIssue, mine, options), Error);
  EXPECT_EQ(testing::ReadBytes(mine / "notes.txt"), "keep me");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// An export never replaces the issue it is made from, nor a folder that
// holds it (an earlier export with the issue copied into it).
TEST(Export, AnExportOverItsOwnInputIsRefusedAndRemovesNothing) {
  NEED_WEB_EDITION();
  TempDir dir;
  ExportOptions options;
  const fs::path site = dir.path() / "site";
  ExportHtml(testing::kSampleIssue, site, options);
  fs::copy(testing::kSampleIssue, site / "issue", fs::copy_options::recursive);
  const std::string index = testing::ReadBytes(site / "issue" / "res2" / "kormalin.ini");
  struct Case {
    fs::path issue, out;
    std::string message;
  };
  const Case cases[] = {
      {site / "issue", site,
       "refusing to write " + site.string() + ": it holds the input " +
           (site / "issue" / "res2").string()},
      {site / "issue", site / "issue" / "res2" / "web",
       "refusing to write " + (site / "issue" / "res2" / "web").string() +
           ": it is inside the input folder " + (site / "issue" / "res2").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    try {
      ExportHtml(c.issue, c.out, options);
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(testing::ReadBytes(site / "issue" / "res2" / "kormalin.ini"), index);
    EXPECT_FALSE(fs::exists(site / "issue" / "res2" / "web"));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Export, AnIssueMagviewStopsOnIsRefused) {
  NEED_WEB_EDITION();
  testing::IssueCopy issue;
  fs::remove(issue.res2("kormali2.bin"));
  TempDir dir;
  EXPECT_THROW(ExportHtml(issue.dir(), dir.path() / "site", {}), Error);
  EXPECT_FALSE(fs::exists(dir.path() / "site"));
}

}  // namespace
}  // namespace magtool
