// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a user runs it: help for every subcommand, usage errors,
// and no input ever overwritten.
#include <gtest/gtest.h>

#include <sstream>

#include "kormalinta/version.h"
#include "tests/support/process.h"
#include "tools/magtool/base/issue_copy_for_tests.h"

namespace magtool {
namespace {

using testsupport::RunProcess;

// Columns of UTF-8 text: its bytes that start a character.
std::size_t Columns(const std::string& line) {
  std::size_t n = 0;
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

// Every line of a help within 80 columns.
void ExpectFits(const std::string& help, const std::string& what) {
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(Columns(line), 80u) << what << ": " << line;
  }
}

TEST(Cli, EverySubcommandHasHelp) {
  const std::vector<std::vector<std::string>> commands = {{"check"},
                                                          {"article", "encode"},
                                                          {"article", "decode"},
                                                          {"screen", "render"},
                                                          {"screen", "import"},
                                                          {"screen", "export"},
                                                          {"pcx", "from-png"},
                                                          {"pcx", "to-png"},
                                                          {"font", "convert"},
                                                          {"font", "specimen"},
                                                          {"pack"},
                                                          {"list"},
                                                          {"unpack"},
                                                          {"music", "render"},
                                                          {"export", "html"},
                                                          {"export", "site"},
                                                          {"find"},
                                                          {"build"},
                                                          {"new"}};
  for (const auto& command : commands) {
    std::vector<std::string> argv{MAGTOOL_PATH};
    argv.insert(argv.end(), command.begin(), command.end());
    argv.push_back("--help");
    const auto r = RunProcess(argv);
    EXPECT_EQ(r.exit_code, 0) << command.back();
    EXPECT_NE(r.out.find("\nUsage: magtool "), std::string::npos)
        << command.back() << ": " << r.out;
    ExpectFits(r.out, command.back());
    EXPECT_NE(r.out.find(command.back()), std::string::npos) << command.back();
  }
}

TEST(Cli, HelpFitsIn80Columns) {
  for (const char* ask : {"--help", "--help-all"}) {
    ExpectFits(RunProcess({MAGTOOL_PATH, ask}).out, ask);
  }
}

TEST(Cli, UsageErrorsExit64AndNameTheBadWord) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "magtool: no subcommand given; the subcommands are check, article,"},
      {{"frob"}, "magtool: unknown subcommand \"frob\"; the subcommands are check, article,"},
      {{"--frob"}, "magtool: unknown option \"--frob\"; the subcommands are check, article,"},
      {{"export", "pdf", "a", "b"},
       "magtool: unknown subcommand \"pdf\" of export; the subcommands of export are html"},
      {{"screen"}, "magtool: screen needs a subcommand; the subcommands of screen are render,"},
      {{"check", "examples/issue1", "--bogus"}, "--bogus"},
      {{"check"}, "DIR is required"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{MAGTOOL_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = RunProcess(argv);
    EXPECT_EQ(r.exit_code, 64) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(Cli, CheckOfWhatIsNoFolderExits2AndSaysWhich) {
  TempDir dir;
  testing::WriteBytes(dir.path() / "a-file", "x");
  const std::pair<fs::path, std::string> cases[] = {{dir.path() / "nope", ": no such folder"},
                                                    {dir.path() / "a-file", ": not a folder"}};
  for (const auto& [path, says] : cases) {
    const auto r = RunProcess({MAGTOOL_PATH, "check", path.string()});
    EXPECT_EQ(r.exit_code, 2) << path;
    EXPECT_EQ(r.err, "magtool: " + path.string() + says + "\n");
  }
}

TEST(Cli, CheckOfAFolderWithNoIssueSaysSoOnce) {
  TempDir dir;
  const auto r = RunProcess({MAGTOOL_PATH, "check", dir.path().string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "magtool: no issue here: " + dir.path().string() +
                       " has no res2 folder (magtool new DIR makes one)\n");
}

TEST(Cli, VersionIsTheProjectsVersion) {
  const auto r = RunProcess({MAGTOOL_PATH, "--version"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string("magtool ") + kormalinta::kVersion + "\n" +
                       kormalinta::kLicenceLine + "\n");
}

TEST(Cli, AnInputIsNeverTheOutput) {
  TempDir dir;
  const fs::path source = dir.path() / "a.txt";
  testing::WriteBytes(source, "Ana\nT\nhola\n");
  const auto r =
      RunProcess({MAGTOOL_PATH, "article", "encode", source.string(), "-o", source.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("also an input"), std::string::npos) << r.err;
  EXPECT_EQ(testing::ReadBytes(source), "Ana\nT\nhola\n");
  // A failed conversion leaves an existing output as it was.
  const fs::path out = dir.path() / "A.TXT";
  testing::WriteBytes(out, "old");
  testing::WriteBytes(source, "Ana\nT\n€\n");
  EXPECT_EQ(RunProcess({MAGTOOL_PATH, "article", "encode", source.string(), "-o", out.string()})
                .exit_code,
            1);
  EXPECT_EQ(testing::ReadBytes(out), "old");
}

TEST(Cli, PackListUnpackByteForByte) {
  TempDir dir;
  const fs::path a = dir.path() / "a.pcx", b = dir.path() / "b.bin";
  fs::copy(testing::kSampleIssue / "res2" / "intro.pcx", a);
  testing::WriteBytes(b, "second file");
  const fs::path packed = dir.path() / "packed";
  ASSERT_EQ(RunProcess(
                {MAGTOOL_PATH, "pack", MAGVIEW_PATH, a.string(), b.string(), "-o", packed.string()})
                .exit_code,
            0);
  const auto list = RunProcess({MAGTOOL_PATH, "list", packed.string()});
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_NE(list.out.find("2 packed files"), std::string::npos) << list.out;
  const fs::path out = dir.path() / "out";
  ASSERT_EQ(RunProcess({MAGTOOL_PATH, "unpack", packed.string(), "-o", out.string(), "--program",
                        (dir.path() / "program").string()})
                .exit_code,
            0);
  EXPECT_EQ(ReadFile(out / "01.pcx"), ReadFile(a));
  EXPECT_EQ(ReadFile(out / "02.bin"), ReadFile(b));
  EXPECT_EQ(ReadFile(dir.path() / "program"), ReadFile(MAGVIEW_PATH));
}

}  // namespace
}  // namespace magtool
