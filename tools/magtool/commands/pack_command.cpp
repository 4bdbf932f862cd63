// SPDX-License-Identifier: GPL-3.0-or-later
// magtool pack EXE FILE... -o OUT
#include <memory>

#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/formats/packer.h"

namespace magtool {

namespace {

struct PackArguments {
  std::string exe, out;
  std::vector<std::string> files;
};

int RunPack(const PackArguments& a) {
  std::vector<Bytes> files;
  std::vector<fs::path> inputs{a.exe};
  for (const std::string& f : a.files) {
    files.push_back(ReadFile(f));
    inputs.emplace_back(f);
  }
  const Bytes packed = Pack(a.exe, files);
  WriteFileAtomic(a.out, packed, inputs, a.exe);
  Note(a.out + ": " + Count(files.size(), "file", "files") + " packed, " +
       std::to_string(packed.size()) + " bytes");
  return 0;
}

}  // namespace

void AddPackCommand(Command& app, int& status) {
  auto a = std::make_shared<PackArguments>();
  Command pack = app.Subcommand("pack", "Append files to the reader with the packer's trailer");
  pack.Option("EXE", a->exe, "The reader (magview)").Required().ExistingFile();
  pack.Option("FILE", a->files, "Files to append, in order; picture 1 first (at most 25)")
      .Required()
      .ExistingFile();
  pack.Option("-o,--output", a->out, "The packed program").Required();
  pack.Footer("A packed magview takes its intro picture from packed file 1 instead of res2/.");
  pack.Run([a, &status] { status = RunPack(*a); });
}

}  // namespace magtool
