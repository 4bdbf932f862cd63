// The web export: what the site holds, and that it never overwrites what is
// not its own. (The browser test in tests/export compares its pictures.)
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/snapshot_reader.h"
#include "tools/magtool/export_html.h"
#include "tools/magtool/test_support.h"

namespace magtool {
namespace {

TEST(Export, EveryArticlePageAndItsTextAreInTheSite) {
  TempDir dir;
  ExportOptions options;
  options.music_seconds = 1;
  const ExportResult r = ExportHtml(testing::kSampleIssue, dir.path() / "site", options);
  EXPECT_GT(r.articles, 0);
  EXPECT_TRUE(r.music);
  for (const char* file :
       {"index.html", "issue.js", "viewer.js", "style.css", "intro.png", "musica.wav"})
    EXPECT_TRUE(fs::exists(dir.path() / "site" / file)) << file;
  const std::string index = testing::ReadBytes(dir.path() / "site" / "index.html");
  for (int k = 1; k <= r.articles; ++k) {
    char page[32];
    std::snprintf(page, sizeof page, "articulo-%02d.html", k);
    EXPECT_NE(index.find(std::string("href=\"") + page + "\""), std::string::npos) << page;
    EXPECT_TRUE(fs::exists(dir.path() / "site" / page)) << page;
  }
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
  EXPECT_NE(testing::ReadBytes(dir.path() / "site" / "articulo-01.html").find(text),
            std::string::npos)
      << text;
}

TEST(Export, ReplacesAnEarlierExportButNoOtherFolder) {
  TempDir dir;
  ExportOptions options;
  options.music_seconds = 0;
  const fs::path site = dir.path() / "site";
  ExportHtml(testing::kSampleIssue, site, options);
  testing::WriteBytes(site / "stale.txt", "x");
  ExportHtml(testing::kSampleIssue, site, options);
  EXPECT_FALSE(fs::exists(site / "stale.txt"));
  EXPECT_FALSE(fs::exists(site / "musica.wav"));

  const fs::path mine = dir.path() / "mine";
  testing::WriteBytes(mine / "notes.txt", "keep me");
  EXPECT_THROW(ExportHtml(testing::kSampleIssue, mine, options), Error);
  EXPECT_EQ(testing::ReadBytes(mine / "notes.txt"), "keep me");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// An export never replaces the issue it is made from, nor a folder that
// holds it (an earlier export with the issue copied into it).
TEST(Export, AnExportOverItsOwnInputIsRefusedAndRemovesNothing) {
  TempDir dir;
  ExportOptions options;
  options.music_seconds = 0;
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
  testing::IssueCopy issue;
  fs::remove(issue.res2("kormali2.bin"));
  TempDir dir;
  EXPECT_THROW(ExportHtml(issue.dir(), dir.path() / "site", {}), Error);
  EXPECT_FALSE(fs::exists(dir.path() / "site"));
}

}  // namespace
}  // namespace magtool
