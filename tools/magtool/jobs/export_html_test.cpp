// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition export: what the site holds, and that it never overwrites
// what is not its own. (tests/web/export.sh runs the site in a browser.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/process.h"
#include "tests/support/snapshot_reader.h"
#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/jobs/export_html.h"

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
                           "kormalinta.css", "magview.js"})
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

// What the reader can open is packed, subfolders too; a name the reader
// can never ask for is left out, and a file it sees that the site cannot
// carry (a link out of the data folder, a pipe) is refused: both named.
TEST(Export, FilesAreCarriedByTheReadersRules) {
  NEED_WEB_EDITION();
  testing::IssueCopy issue;
  testing::WriteBytes(issue.res2("a-long-name.txt"), "x");
  testing::WriteBytes(issue.res2("SUB/D/A.TXT"), "deep");
  testing::WriteBytes(issue.res2("SUB/LONGER.NAM"), "x");
  fs::create_directories(issue.res2("EMPTY"));
  fs::create_directory_symlink("SUB", issue.res2("LINK"));
  TempDir dir;
  testing::WriteBytes(dir.path() / "outside.txt", "secret");
  fs::create_symlink(dir.path() / "outside.txt", issue.res2("OUT.TXT"));
  ASSERT_EQ(::mkfifo(issue.res2("PIPE").c_str(), 0600), 0);
  const ExportResult r = ExportHtml(issue.dir(), dir.path() / "site", {});
  EXPECT_TRUE(r.complete);  // the reader opens none of them
  EXPECT_EQ(r.refused,
            (std::vector<std::string>{"OUT.TXT: the reader cannot open it (path not found)",
                                      "PIPE: the reader cannot open it (access denied)"}));
  EXPECT_EQ(r.not_packed,
            (std::vector<std::string>{
                "LINK/LONGER.NAM: not a name the reader can open (8.3 with its folders, ASCII)",
                "SUB/LONGER.NAM: not a name the reader can open (8.3 with its folders, ASCII)",
                "a-long-name.txt: not a name the reader can open (8.3 with its folders, ASCII)"}));
  const std::string data = testing::ReadBytes(dir.path() / "site" / "issue-data.js");
  for (const char* packed : {"\"res2/EMPTY/\":\"\"", "\"res2/SUB/\":\"\"", "\"res2/SUB/D/\":\"\"",
                             "\"res2/SUB/D/A.TXT\":\"ZGVlcA==\"", "\"res2/LINK/D/A.TXT\":"})
    EXPECT_NE(data.find(packed), std::string::npos) << packed;
  for (const char* left : {"OUT.TXT", "PIPE", "a-long-name", "LONGER"})
    EXPECT_EQ(data.find(left), std::string::npos) << left;
}

// A file the site lacks that the reader needs fails the export: magtool
// export html names it and exits 1; one the reader does without (the
// music as a named pipe: no music, natively too) only named.
TEST(Export, TheCommandExits1WhenTheSiteWouldRunOtherwise) {
  NEED_WEB_EDITION();
  struct Case {
    const char* name;
    std::string path;
    int exit_code;
  };
  testing::IssueCopy issue;
  fs::remove(issue.res2("EDITOR.TXT"));
  fs::remove(issue.res2("musica.hsc"));
  for (const Case& c : {Case{"an article the reader stops on", "EDITOR.TXT", 1},
                        Case{"the music", "musica.hsc", 0}}) {
    fs::create_symlink("/etc/hostname", issue.res2(c.path));
    TempDir dir;
    const auto run = testsupport::RunProcess(
        {MAGTOOL_PATH, "export", "html", issue.dir().string(), (dir.path() / "site").string()});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << run.err;
    EXPECT_NE(run.err.find("not in the site: res2/" + c.path +
                           ": the reader cannot open it (path not found)"),
              std::string::npos)
        << c.name << run.err;
    fs::remove(issue.res2(c.path));
  }
}

// The reader shows the menu of an index with an empty article name and
// stops only when that article is chosen: the site is made, the article's
// text says so.
TEST(Export, AnArticleTheReaderStopsOnIsShownAsSuch) {
  NEED_WEB_EDITION();
  testing::IssueCopy issue;
  std::string index = testing::ReadBytes(issue.res2("kormalin.ini"));
  const std::size_t at = index.find("<EDITOR.TXT");
  ASSERT_NE(at, std::string::npos);
  testing::WriteBytes(issue.res2("kormalin.ini"), index.erase(at + 1, 10));
  TempDir dir;
  const ExportResult r = ExportHtml(issue.dir(), dir.path() / "site", {});
  EXPECT_EQ(r.articles, 12);
  const std::string page = testing::ReadBytes(dir.path() / "site" / "index.html");
  EXPECT_NE(page.find("magview stops here: Runtime error 003"), std::string::npos);
  EXPECT_EQ(page.find(issue.dir().string()), std::string::npos);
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
