// SPDX-License-Identifier: GPL-3.0-or-later
// The folder a command makes as a whole: the reader's rule for names, no
// output over an input, nothing left behind on any way out, the files of an
// earlier build kept without following links.
#include "tools/magtool/base/output_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "reader/data_directory.h"
#include "tools/magtool/base/issue_copy_for_tests.h"

namespace magtool {
namespace {

// What is in `dir` (names only, hidden ones too).
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFolder, DataNamesFollowTheReadersRule) {
  struct Case {
    std::string name;
    std::string problem;  // empty: stays in the data folder
  };
  const Case cases[] = {
      {"EDITOR.TXT", ""},
      {"S\\X.TXT", ""},
      {".\\X.TXT", ""},
      {"../../X.TXT", "a \"..\" component"},
      {"S\\..\\..\\X", "a \"..\" component"},
      {"\\X.TXT", "an absolute name"},
      {"/etc/passwd", "an absolute name"},
      {"C:X.TXT", "a drive or a device"},
      {"CON:", "a drive or a device"},
      {"S\\\\X", "an empty or \".\" component"},
      {"S\\", "an empty or \".\" component"},
      {"", "an empty name"},
  };
  // Beside the rule, the reader itself: what the rule lets through the
  // reader opens, what it refuses the reader refuses as "path not found".
  TempDir start;
  fs::create_directories(start.path() / "res2" / "S");
  for (const char* file : {"EDITOR.TXT", "X.TXT", "S/X.TXT"})
    testing::WriteBytes(start.path() / "res2" / file, "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DataNameProblem(c.name), c.problem);
    const int error =
        platform::ResolveDosName(std::string(reader::DataDirectory) + c.name, start.path()).error;
    EXPECT_EQ(error, c.problem.empty() ? 0 : platform::kErrorPathNotFound);
  }
}

TEST(OutputFolder, AFolderOverItsInputsOrThroughALinkIsRefusedBeforeAnythingIsMade) {
  TempDir dir;
  const fs::path issue = dir.path() / "site" / "issue";
  testing::WriteBytes(issue / "res2" / "kormalin.ini", "index");
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "link");
  const std::vector<fs::path> inputs = {issue / "res2"};
  struct Case {
    fs::path place;
    std::string message;
  };
  const Case cases[] = {
      {dir.path() / "site", "refusing to write " + (dir.path() / "site").string() +
                                ": it holds the input " + (issue / "res2").string()},
      {issue / "res2", "refusing to write " + (issue / "res2").string() + ": it is the input " +
                           (issue / "res2").string()},
      {issue / "res2" / "web", "refusing to write " + (issue / "res2" / "web").string() +
                                   ": it is inside the input folder " + (issue / "res2").string()},
      {dir.path() / "link", (dir.path() / "link").string() + ": is a link; refusing to replace it"},
  };
  const std::vector<std::string> before = Listing(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    try {
      OutputFolder folder(c.place, inputs);
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(Listing(dir.path()), before);
    EXPECT_EQ(Listing(issue), std::vector<std::string>{"res2"});
  }
}

TEST(OutputFolder, ReplacesAnEarlierFolderKeepingWhatItDoesNotMakeAndFollowingNoLink) {
  TempDir dir;
  const fs::path place = dir.path() / "res2";
  testing::WriteBytes(place / "MUSICA.HSC", "earlier module");
  testing::WriteBytes(place / "KORMALIN.INI", "earlier index");
  testing::WriteBytes(place / "S" / "OLD.TXT", "in a subfolder");
  testing::WriteBytes(dir.path() / "secret", "not to be copied");
  fs::create_symlink(dir.path() / "secret", place / "LINK.TXT");
  {
    OutputFolder folder(place, {});
    folder.Write("kormalin.ini", std::string("new index"));
    folder.Write("S\\NEW.TXT", std::string("new article"));
    folder.KeepTheRest();
    folder.Commit();
  }
  EXPECT_EQ(Listing(place),
            (std::vector<std::string>{"LINK.TXT", "MUSICA.HSC", "S", "kormalin.ini"}));
  EXPECT_EQ(testing::ReadBytes(place / "kormalin.ini"), "new index");
  EXPECT_EQ(testing::ReadBytes(place / "MUSICA.HSC"), "earlier module");
  EXPECT_EQ(Listing(place / "S"), (std::vector<std::string>{"NEW.TXT", "OLD.TXT"}));
  EXPECT_TRUE(fs::is_symlink(place / "LINK.TXT"));
  EXPECT_EQ(fs::read_symlink(place / "LINK.TXT"), dir.path() / "secret");
  // Nothing beside it: no temporary or earlier folder left.
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"res2", "secret"}));
}

TEST(OutputFolder, NothingIsLeftOnAnErrorOrASignalAndStaleFoldersOfTheDeadAreSwept) {
  TempDir dir;
  const fs::path place = dir.path() / "site";
  // An error before the commit.
  try {
    OutputFolder folder(place, {});
    folder.Write("index.html", std::string("half"));
    throw Error("stopped");
  } catch (const Error&) {
  }
  EXPECT_TRUE(Listing(dir.path()).empty());

  // A signal: the child makes its folder, is ended by it, and leaves nothing.
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(sig);
    const pid_t child = ::fork();
    if (child == 0) {
      OutputFolder folder(place, {});
      folder.Write("index.html", std::string("half"));
      ::raise(sig);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(Listing(dir.path()).empty());
  }

  // Killed outright: its folder stays until the next one beside it is made.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string stale = ".site.tmp-" + std::to_string(dead) + "-abcdef";
  const std::string live = ".site.tmp-" + std::to_string(::getppid()) + "-abcdef";
  for (const std::string& name : {stale, live, std::string(".site.tmp-other")})
    testing::WriteBytes(dir.path() / name / "index.html", "x");
  {
    OutputFolder folder(place, {});
    folder.Write("index.html", std::string("whole"));
    folder.Commit();
  }
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{live, ".site.tmp-other", "site"}));
}

// A tree deeper than any fixed limit (200 levels), in the earlier folder and
// in a dead process's temporary folder: both go, and a link inside to a
// folder outside is removed as a link, its folder's files kept.
TEST(OutputFolder, TreesOfAnyDepthAreRemovedFollowingNoLink) {
  TempDir dir;
  const fs::path place = dir.path() / "res2";
  testing::WriteBytes(dir.path() / "mine" / "keep.txt", "a person's own");
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const fs::path stale = dir.path() / (".res2.tmp-" + std::to_string(dead) + "-abcdef");
  for (const fs::path& top : {place, stale}) {
    fs::path deep = top;
    for (int level = 0; level < 200; ++level) deep /= "d";
    testing::WriteBytes(deep / "f.txt", "deep");
    fs::create_directory_symlink(dir.path() / "mine", deep / "link");
  }
  {
    OutputFolder folder(place, {});
    folder.Write("kormalin.ini", std::string("new index"));
    folder.Commit();
  }
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"mine", "res2"}));
  EXPECT_EQ(Listing(place), (std::vector<std::string>{"kormalin.ini"}));
  EXPECT_EQ(testing::ReadBytes(dir.path() / "mine" / "keep.txt"), "a person's own");
}

// The earlier folder's files go into the folder this build made for their
// folder, whatever its letter case.
TEST(OutputFolder, TheRestIsKeptInTheFoldersThisBuildMadeInAnyCase) {
  TempDir dir;
  const fs::path place = dir.path() / "res2";
  testing::WriteBytes(place / "Sub" / "OLD.TXT", "earlier");
  {
    OutputFolder folder(place, {});
    folder.Write("sub\\NEW.TXT", std::string("new"));
    folder.KeepTheRest();
    folder.Commit();
  }
  EXPECT_EQ(Listing(place), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(Listing(place / "sub"), (std::vector<std::string>{"NEW.TXT", "OLD.TXT"}));
}

}  // namespace
}  // namespace magtool
