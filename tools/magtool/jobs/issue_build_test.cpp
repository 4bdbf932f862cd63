// SPDX-License-Identifier: GPL-3.0-or-later
// magtool build and new: issues made from sources.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/process.h"
#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/checks/check.h"
#include "tools/magtool/jobs/issue_build.h"

namespace magtool {
namespace {

TEST(Build, TheSampleSourcesMakeTheSampleIssue) {
  TempDir out;
  // The font and the music are made apart; they are taken as they are.
  fs::create_directories(out.path() / "res2");
  // Without these the build would stop for want of a font, and the music would be missing from the
  // comparison.
  for (const char* kept : {"fe_8x16.fnt", "musica.hsc"})
    fs::copy(testing::kSampleIssue / "res2" / kept, out.path() / "res2" / kept);
  Diagnostics d;
  ASSERT_TRUE(BuildIssue(testing::kSampleSources, out.path(), {}, d)) << [&] {
    std::string s;
    for (const auto& x : d.items) s += x.Text() + "\n";
    return s;
  }();
  EXPECT_FALSE(d.HasErrors());
  int files = 0;
  // Compares byte for byte in one direction, the sample against the build. The count after the
  // loop covers the other: an extra file in the output makes the numbers differ.
  for (const auto& entry : fs::directory_iterator(testing::kSampleIssue / "res2")) {
    const fs::path built = out.path() / "res2" / entry.path().filename();
    EXPECT_TRUE(fs::exists(built)) << built;
    if (fs::exists(built)) {
      EXPECT_EQ(ReadFile(built), ReadFile(entry.path())) << entry.path().filename();
    }
    ++files;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path() / "res2"), fs::directory_iterator()),
            files);
}

// The output folder starts empty and the sample sources hold no font, so both places where
// MakeFont looks fail.
TEST(Build, NoFontSaysWhereOneGoes) {
  TempDir out;
  Diagnostics d;
  EXPECT_FALSE(BuildIssue(testing::kSampleSources, out.path(), {}, d));
  bool said = false;
  for (const auto& item : d.items) {
    said |= item.Text().find(
                "no font: put fe_8x16.psf, .psf.gz, .bdf or .fnt among the sources, "
                "or a 4096-byte fe_8x16.fnt into " +
                (out.path() / "res2").string()) != std::string::npos;
  }
  EXPECT_TRUE(said);
  // The font is looked for after the index, articles and screen are already made, so this also
  // shows that those outputs stayed in memory.
  EXPECT_FALSE(fs::exists(out.path() / "res2"));
}

TEST(Build, ASourceWithErrorsWritesNothing) {
  TempDir src, out;
  fs::copy(testing::kSampleSources, src.path(), fs::copy_options::recursive);
  // Supplies a font, so that the bad article is the fault under test and not a missing font.
  fs::copy(testing::kSampleIssue / "res2" / "fe_8x16.fnt", src.path() / "fe_8x16.fnt");
  // The dash on the third line is U+2014, which code page 437 does not have, hence the line number
  // expected below.
  testing::WriteBytes(src.path() / "articles" / "editor.txt", "Ana\nT\nun — guion\n");
  Diagnostics d;
  EXPECT_FALSE(BuildIssue(src.path(), out.path(), {}, d));
  ASSERT_TRUE(d.HasErrors());
  EXPECT_EQ(d.items[0].file, "articles/editor.txt");
  EXPECT_EQ(d.items[0].line, 3);
  EXPECT_FALSE(fs::exists(out.path() / "res2"));
}

// A name in the index that would leave the data folder is refused before
// any source is looked for by it or anything is written, wherever it points.
TEST(Build, ANameThatLeavesTheDataFolderWritesNothing) {
  struct Case {
    std::string line;  // the article line of the index
    std::string name, problem;
  };
  // Both kinds of slash, an absolute path and a drive letter, each with the reason expected in the
  // message. The backslash and drive forms must be refused on every system, not only where they
  // have a meaning.
  const Case cases[] = {
      {"Editorial <../../X.TXT", "../../X.TXT", "a \"..\" component"},
      {"Editorial <..\\..\\X.TXT", "..\\..\\X.TXT", "a \"..\" component"},
      {"Editorial </tmp/X.TXT", "/tmp/X.TXT", "an absolute name"},
      {"Editorial <C:X.TXT", "C:X.TXT", "a drive or a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    // src and out are neighbours, so ../../X.TXT leads from src/articles and from out/res2 to the
    // same file, the one whose contents are checked at the end.
    const fs::path src = dir.path() / "src", out = dir.path() / "out";
    fs::copy(testing::kSampleSources, src, fs::copy_options::recursive);
    fs::copy(testing::kSampleIssue / "res2" / "fe_8x16.fnt", src / "fe_8x16.fnt");
    std::string index = testing::ReadBytes(src / "kormalin.ini");
    // 21 is the length of "Editorial <EDITOR.TXT", so exactly that line of the index is swapped.
    index.replace(index.find("Editorial <EDITOR.TXT"), 21, c.line);
    testing::WriteBytes(src / "kormalin.ini", index);
    // What the name reaches from the output and from the articles.
    testing::WriteBytes(dir.path() / "X.TXT", "Ana\nT\nprecious\n");
    Diagnostics d;
    EXPECT_FALSE(BuildIssue(src, out, {}, d));
    // Exactly one finding: the 8.3 check must keep quiet about such a name, and no article may be
    // reported as missing because of it.
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].Text(), "kormalin.ini: error: the file name " + c.name +
                                     " leaves the data folder (" + c.problem +
                                     "): the reader refuses it as \"path not found\"");
    EXPECT_EQ(testing::ReadBytes(dir.path() / "X.TXT"), "Ana\nT\nprecious\n");
    // Not even the output folder itself has been made.
    EXPECT_FALSE(fs::exists(out));
  }
}

// `magtool build` exits 1 for errors only: a warning is printed and the issue
// is built.
TEST(Build, ExitsNonZeroOnlyForErrors) {
  struct Case {
    const char* fault;
    std::function<void(const fs::path& src)> make;
    int exit_code;
    const char* says;  // on standard output (the check) or error (the build)
  } cases[] = {
      {"a misspelt keyword",
       [](const fs::path& src) {
         std::string index = ReadTextFile(src / "kormalin.ini");
         // The keyword is now unknown, so the build finds no music entry. The message comes from
         // the check of the finished issue, which is why it names res2/kormalin.ini.
         index.replace(index.find("[sound]"), 7, "[sounds]");
         testing::WriteBytes(src / "kormalin.ini", index);
       },
       0, "res2/kormalin.ini:12: warning: \"[sounds]\" is no keyword the reader knows"},
      {"a name over 8.3",
       [](const fs::path& src) {
         std::string index = ReadTextFile(src / "kormalin.ini");
         index.replace(index.find("<EDITOR.TXT"), 11, "<EDITORIAL_LARGO.TXT");
         testing::WriteBytes(src / "kormalin.ini", index);
         // The source is renamed along with its entry, so the article can be found and the
         // over-long name is the only fault. Its lower-case spelling is what the message must
         // quote after "from".
         fs::rename(src / "articles" / "editor.txt", src / "articles" / "editorial_largo.txt");
       },
       1,
       "kormalin.ini:16: error: the file name EDITORIAL_LARGO.TXT (from "
       "articles/editorial_largo.txt) has 19 characters: DOS names a file with at most 8 "
       "characters, a dot and at most 3 more (8.3), and the reader keeps 12, so it would open "
       "EDITORIAL_LA"},
  };
  for (const Case& c : cases) {
    TempDir src, out;
    fs::copy(testing::kSampleSources, src.path(), fs::copy_options::recursive);
    fs::copy(testing::kSampleIssue / "res2" / "fe_8x16.fnt", src.path() / "fe_8x16.fnt");
    c.make(src.path());
    // Runs the program itself, because the exit code and the closing check belong to the command
    // and BuildIssue returns neither.
    const auto run =
        testsupport::RunProcess({MAGTOOL_PATH, "build", src.path().string(), out.path().string()});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.fault << ": " << run.err;
    // Both streams are searched together, since one case speaks through the check and the other
    // through the build.
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos)
        << c.fault << ": " << run.out << run.err;
    // The index is in the output exactly when the run succeeded: the warning does not hold back
    // the issue, and the error leaves nothing behind.
    EXPECT_EQ(fs::exists(out.path() / "res2" / "kormalin.ini"), c.exit_code == 0) << c.fault;
  }
}

// A music module that is nowhere is said once, by the closing check.
TEST(Build, AMissingModuleIsSaidOnce) {
  TempDir src, out;
  fs::copy(testing::kSampleSources, src.path(), fs::copy_options::recursive);
  fs::copy(testing::kSampleIssue / "res2" / "fe_8x16.fnt", src.path() / "fe_8x16.fnt");
  for (const auto& entry : fs::recursive_directory_iterator(src.path())) {
    // Makes sure that no module is among the sources; the output folder is new, so there is none
    // to carry over either.
    if (entry.path().extension() == ".hsc") fs::remove(entry.path());
  }
  const auto run =
      testsupport::RunProcess({MAGTOOL_PATH, "build", src.path().string(), out.path().string()});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::string all = run.out + run.err;
  const std::size_t first = all.find("runs silent");
  ASSERT_NE(first, std::string::npos) << all;
  // Searches again from just past the first hit, so a second report by any part of the command
  // fails the test.
  EXPECT_EQ(all.find("runs silent", first + 1), std::string::npos) << all;
}

TEST(New, ANewIssueIsCleanAndOpensInMagview) {
  TempDir dir;
  const fs::path issue = dir.path() / "revista";
  NewIssue(issue, "PRUEBA");
  const CheckReport report = CheckIssue(issue);
  EXPECT_TRUE(report.clean()) << FormatReport(report);
  // Runs without a display and feeds the keys in: move down, open the article, go back, leave.
  // Exit code 0 shows that the reader got through all of it.
  const auto run = testsupport::RunProcess(
      {MAGVIEW_PATH, "--display=none", "-C", issue.string(), "--keys", "down enter esc esc"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Built again from its sources, it is the same.
  TempDir again;
  // An existing, empty res2/ has to be replaced by the build like an old issue, and it holds no
  // font to borrow, so the font must come from src/.
  fs::create_directories(again.path() / "res2");
  Diagnostics d;
  ASSERT_TRUE(BuildIssue(issue / "src", again.path(), {}, d));
  for (const auto& entry : fs::directory_iterator(issue / "res2"))
    EXPECT_EQ(ReadFile(again.path() / "res2" / entry.path().filename()), ReadFile(entry.path()));
  // The folder now has contents, so NewIssue must throw before it writes.
  EXPECT_THROW(NewIssue(issue, "OTRA"), Error);  // not over an issue
}

}  // namespace
}  // namespace magtool
