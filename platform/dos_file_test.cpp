// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/run_error.h"
#include "tests/support/test_machine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

TEST(DosNames, MatchWithoutRegardToCaseComponentByComponent) {
  TestMachine machine;
  machine.WriteFile("Data/Kormalin.INI", "x");
  machine.WriteFile("Data/sub/A.txt", "y");
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {".\\data\\kormalin.ini", 0},
      {"./DATA/KORMALIN.ini", 0},
      {"data\\SUB\\a.TXT", 0},
      {".\\res2\\missing.txt", kErrorFileNotFound},
      {".\\nodir\\a.txt", kErrorPathNotFound},
      {".\\data\\kormalin.ini\\x", kErrorPathNotFound},
      {"\\data\\kormalin.ini", kErrorPathNotFound},  // absolute
      {"/etc/passwd", kErrorPathNotFound},
      {"C:\\data\\kormalin.ini", kErrorPathNotFound},  // a drive
      {".\\data\\..\\data\\kormalin.ini", kErrorPathNotFound},
      {"..\\outside.txt", kErrorPathNotFound},
      {".\\res2\\", kErrorPathNotFound},  // no file name
      {".\\res2", kErrorAccessDenied},    // a directory
  };
  for (const Case& c : cases) {
    ResolvedName resolved = ResolveDosName(c.name);
    EXPECT_EQ(resolved.error, c.error) << c.name;
  }
  EXPECT_TRUE(ResolveDosName(".\\data\\kormalin.ini").case_differs);
}

TEST(DosNames, TheExactNameWinsOverOtherCases) {
  TestMachine machine;
  machine.WriteFile("res2/a.txt", "lower");
  machine.WriteFile("res2/A.TXT", "upper");
  EXPECT_EQ(ResolveDosName(".\\res2\\A.TXT").host_path.filename(), "A.TXT");
  EXPECT_FALSE(ResolveDosName(".\\res2\\a.txt").case_differs);
}

TEST(DosFile, OpenFailureIsARunTimeErrorAtTheCallersSite) {
  TestMachine machine;
  auto open_missing = [] { DosFile::Open(".\\res2\\none.bin"); };
  auto halt = machine.Run(open_missing);
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 2);
  EXPECT_TRUE(halt->report.starts_with("Runtime error 002 at ")) << halt->report;
  EXPECT_EQ(halt->report.size(), std::string("Runtime error 002 at 0000:0000.").size());
  EXPECT_NE(halt->detail.find("none.bin"), std::string::npos);
  // The same call site gives the same address, another site another one.
  EXPECT_EQ(machine.Run(open_missing)->report, halt->report);
  auto elsewhere = machine.Run([] { DosFile::Open(".\\res2\\none.bin"); });
  EXPECT_NE(elsewhere->report, halt->report);
}

TEST(DosFile, ReadsSeeksAndShortReads) {
  TestMachine machine;
  machine.WriteFile("res2/data.bin", "0123456789");
  DosFile file = DosFile::Open(".\\res2\\data.bin");
  EXPECT_EQ(file.Size(), 10u);
  char buffer[8] = {};
  file.Seek(6);
  EXPECT_EQ(file.Read(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  file.Seek(100);  // past the end is allowed; reading there gives nothing
  EXPECT_EQ(file.Read(buffer, 8), 0u);
  auto halt = machine.Run([&] {
    file.Seek(8);
    file.ReadExact(buffer, 3);
  });
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 100);
}

TEST(DosFile, TryOpenReportsTheErrorWithoutStopping) {
  TestMachine machine;
  int error = 0;
  EXPECT_FALSE(DosFile::TryOpen(".\\res2\\", &error));
  EXPECT_EQ(error, kErrorPathNotFound);
  EXPECT_FALSE(DosFile::TryOpen(".\\res2\\x.hsc", &error));
  EXPECT_EQ(error, kErrorFileNotFound);
}

TEST(DosFile, OnlyPlainFilesOpen) {
  TestMachine machine;
  ASSERT_EQ(::mkfifo((machine.dir() / "res2" / "pipe.pcx").c_str(), 0600), 0);
  int error = 0;
  EXPECT_FALSE(DosFile::TryOpen(".\\res2\\pipe.pcx", &error));
  EXPECT_EQ(error, kErrorAccessDenied);
}

// Links are followed by the walk, each step below the name's first directory
// (for these names .\res2\), which itself must lie below the start directory.
TEST(DosNames, LinksStayBelowTheFirstDirectory) {
  TestMachine machine;
  const fs::path res2 = machine.dir() / "res2";
  machine.WriteFile("res2/sub/Inner.txt", "inner");
  machine.WriteFile("outside.txt", "outside");
  machine.WriteFile("other/res2/a.txt", "other");
  fs::create_symlink("sub/Inner.txt", res2 / "in.txt");
  fs::create_symlink("sub", res2 / "dirlink");
  fs::create_symlink("dirlink/../sub/../in.txt", res2 / "twisty.txt");
  fs::create_symlink("../outside.txt", res2 / "up.txt");
  fs::create_symlink(machine.dir() / "res2/sub/Inner.txt", res2 / "absolute.txt");
  fs::create_symlink("/", res2 / "root");
  fs::create_symlink("/dev/zero", res2 / "zero.txt");
  fs::create_symlink("loop.txt", res2 / "loop.txt");
  fs::create_symlink("other/res2", machine.dir() / "data");
  fs::create_symlink(fs::temp_directory_path(), machine.dir() / "tmp");
  struct Case {
    const char* name;
    int error;
    bool link_leaves;
    const char* contents;
  } cases[] = {
      {".\\res2\\in.txt", 0, false, "inner"},
      {".\\res2\\DIRLINK\\inner.TXT", 0, false, "inner"},  // any case, through a link
      {".\\res2\\twisty.txt", 0, false, "inner"},
      {".\\data\\a.txt", 0, false, "other"},  // the first directory a link inside
      {".\\res2\\up.txt", kErrorPathNotFound, true, ""},
      {".\\res2\\absolute.txt", kErrorPathNotFound, true, ""},
      {".\\res2\\root\\etc\\passwd", kErrorPathNotFound, true, ""},
      {".\\res2\\zero.txt", kErrorPathNotFound, true, ""},
      {".\\res2\\loop.txt", kErrorPathNotFound, false, ""},
      {".\\tmp\\x.txt", kErrorPathNotFound, true, ""},  // the first directory a link out
  };
  for (const Case& c : cases) {
    ResolvedName resolved = ResolveDosName(c.name);
    EXPECT_EQ(resolved.error, c.error) << c.name;
    EXPECT_EQ(resolved.link_leaves, c.link_leaves) << c.name;
    if (c.error != 0) continue;
    char buffer[16] = {};
    EXPECT_EQ(::read(resolved.file.get(), buffer, sizeof buffer), std::strlen(c.contents));
    EXPECT_STREQ(buffer, c.contents) << c.name;
  }
  EXPECT_EQ(ResolveDosName(".\\res2\\twisty.txt").host_path, res2 / "sub" / "Inner.txt");
}

TEST(DosFile, ReadsStopAtTheSizeWhenOpened) {
  TestMachine machine;
  machine.WriteFile("res2/grows.txt", "0123");
  DosFile file = DosFile::Open(".\\res2\\grows.txt");
  machine.WriteFile("res2/grows.txt", "0123456789");
  char buffer[16] = {};
  EXPECT_EQ(file.Size(), 4u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer), "0123");
}

TEST(DosFile, NoDescriptorLeftIsTooManyOpenFiles) {
  TestMachine machine;
  machine.WriteFile("res2/a.txt", "a");
  // Every descriptor below a lowered limit taken.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit lowered = limit;
  lowered.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
  int error = 0;
  std::optional<DosFile> file = DosFile::TryOpen(".\\res2\\a.txt", &error);
  for (int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_FALSE(file);
  EXPECT_EQ(error, kErrorTooManyFiles);
  EXPECT_STREQ(DosErrorText(error), "too many open files");
}

// The start folder is the folder opened, not its name: swapped for a link to
// another folder afterwards, every name is still found in the first.
// A link whose target ends on a folder ("." or "x/..") names that folder:
// refused as a directory is, never an open without a file.
TEST(DosNames, ALinkToAFolderByDotIsAFolder) {
  TestMachine machine;
  machine.WriteFile("res2/sub/a.txt", "a");
  fs::create_symlink(".", machine.dir() / "res2" / "dot.txt");
  fs::create_symlink("sub/..", machine.dir() / "res2" / "up.txt");
  for (const char* name : {".\\res2\\dot.txt", ".\\res2\\up.txt"}) {
    const ResolvedName resolved = ResolveDosName(name);
    EXPECT_EQ(resolved.error, kErrorAccessDenied) << name;
    EXPECT_LT(resolved.file.get(), 0) << name;
  }
}

TEST(DosNames, NamesAreWalkedFromTheStartFolderOpened) {
  TestMachine machine;
  machine.WriteFile("issue/res2/a.txt", "first");
  machine.WriteFile("other/res2/a.txt", "other");
  const fs::path issue = machine.dir() / "issue";
  const StartFolder start(issue);
  fs::rename(issue, machine.dir() / "moved");
  fs::create_directory_symlink(machine.dir() / "other", issue);
  ResolvedName resolved = ResolveDosName(".\\res2\\a.txt", start);
  ASSERT_EQ(resolved.error, 0);
  char text[8] = {};
  ASSERT_EQ(::read(resolved.file.get(), text, sizeof text), 5);
  EXPECT_STREQ(text, "first");
  // Opened by its name, the folder is the one the name now leads to.
  EXPECT_EQ(ResolveDosName(".\\res2\\a.txt", issue).error, 0);
  EXPECT_EQ(ResolveDosName(".\\res2\\a.txt", issue).host_path, issue / "res2" / "a.txt");
}

TEST(DosFile, TheOwnExecutableIsTheRunningProgram) {
  TestMachine machine;
  DosFile self = DosFile::OpenOwnExecutable();
  struct stat info {};
  ASSERT_EQ(::stat("/proc/self/exe", &info), 0);
  EXPECT_EQ(self.Size(), static_cast<std::uint32_t>(info.st_size));
}

}  // namespace
}  // namespace platform
