// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/output_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace host {
namespace {

namespace fs = std::filesystem;

// Builds a small tree in the temporary folder and runs a table of outputs against two inputs, the
// folder res2 and the file lone.txt, comparing the whole message each time. The tree holds a hard
// link and a directory symlink into the input folder, so the cases reach an input by other names
// as well as by its own.
TEST(OutputGuardTest, AnOutputThatIsInsideOrHoldsAnInputIsRefused) {
  const fs::path dir =
      fs::temp_directory_path() / ("output_guard_test_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "issue" / "res2" / "sub");
  fs::create_directories(dir / "out");
  std::ofstream(dir / "issue" / "res2" / "music.hsc") << "module";
  std::ofstream(dir / "lone.txt") << "text";
  // This name lies outside res2, so the refusal can come only from the walk that finds music.hsc
  // by inode.
  fs::create_hard_link(dir / "issue" / "res2" / "music.hsc", dir / "out" / "hard.hsc");
  fs::create_directory_symlink(dir / "issue" / "res2", dir / "link");
  const std::vector<fs::path> inputs = {dir / "issue" / "res2", dir / "lone.txt"};
  const std::string in = (dir / "issue" / "res2").string();

  struct Case {
    fs::path output;
    OutputKind kind;
    std::string refusal;  // after "refusing to write OUTPUT: "; empty when allowed
  };
  // music.hsc by its own name is reported as inside the folder, since that test comes before the
  // walk. The case through link names a folder x that does not exist, and issue is allowed or
  // refused by the kind alone.
  const Case cases[] = {
      {dir / "out" / "a.wav", OutputKind::kFile, ""},
      {dir / "issue" / "res2" / "music.hsc", OutputKind::kFile,
       "it is inside the input folder " + in},
      {dir / "issue" / "res2" / "new.wav", OutputKind::kFile,
       "it is inside the input folder " + in},
      {dir / "link" / "sub" / "x" / "new.wav", OutputKind::kFile,
       "it is inside the input folder " + in},
      {dir / "out" / "hard.hsc", OutputKind::kFile,
       "it is the input " + (dir / "issue" / "res2" / "music.hsc").string()},
      {dir / "out" / ".." / "lone.txt", OutputKind::kFile,
       "it is the input " + (dir / "lone.txt").string()},
      {dir / "link", OutputKind::kFilesInFolder, "it is the input " + in},
      {dir / "issue", OutputKind::kFilesInFolder, ""},
      {dir / "issue", OutputKind::kFolder, "it holds the input " + in},
      {dir, OutputKind::kFolder, "it holds the input " + in},
      {dir / "out", OutputKind::kFolder, ""},
      {dir / "issue" / "res2" / "sub", OutputKind::kFolder, "it is inside the input folder " + in},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.string());
    const std::string got = OutputOverInput(c.output, c.kind, inputs);
    EXPECT_EQ(got,
              c.refusal.empty() ? "" : "refusing to write " + c.output.string() + ": " + c.refusal);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace host
