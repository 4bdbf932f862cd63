#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/run_error.h"
#include "tests/support/test_machine.h"

namespace platform {
namespace {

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
  std::filesystem::create_symlink("/dev/zero", machine.dir() / "res2" / "zero.txt");
  for (const char* name : {".\\res2\\pipe.pcx", ".\\res2\\zero.txt"}) {
    int error = 0;
    EXPECT_FALSE(DosFile::TryOpen(name, &error)) << name;
    EXPECT_EQ(error, kErrorAccessDenied) << name;
  }
}

}  // namespace
}  // namespace platform
