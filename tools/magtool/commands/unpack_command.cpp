// SPDX-License-Identifier: GPL-3.0-or-later
// magtool unpack EXE -o DIR [--program FILE]
#include <memory>

#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/formats/packer.h"

namespace magtool {

namespace {

struct UnpackArguments {
  std::string exe, dir, program;
};

int RunUnpack(const UnpackArguments& a) {
  const PackedTable table = ReadPackedTable(a.exe);
  if (!table.packed) throw Error(a.exe + ": no packed files (no trailer)");
  const Bytes exe = ReadFile(a.exe);
  std::error_code ec;
  fs::create_directories(a.dir, ec);
  if (ec) throw Error(a.dir + ": cannot be made (" + ec.message() + ")");
  for (const PackedEntry& e : table.files) {
    const Bytes file(exe.begin() + e.offset, exe.begin() + e.offset + e.size);
    const fs::path out = fs::path(a.dir) / UnpackedName(e.number, file);
    WriteFileAtomic(out, file, {a.exe});
    Note(out.string() + ": " + std::to_string(e.size) + " bytes");
  }
  if (!a.program.empty())
    WriteFileAtomic(a.program, Bytes(exe.begin(), exe.begin() + table.program_size), {a.exe},
                    a.exe);
  return 0;
}

}  // namespace

void AddUnpackCommand(Command& app, int& status) {
  auto a = std::make_shared<UnpackArguments>();
  Command unpack = app.Subcommand("unpack", "Take the packed files out of a program");
  unpack.Option("EXE", a->exe, "The packed program").Required().ExistingFile();
  unpack.Option("-o,--output", a->dir, "The folder for the files (01.pcx, 02.bin, ...)").Required();
  unpack.Option("--program", a->program, "Also write the program without its packed files here");
  unpack.Run([a, &status] { status = RunUnpack(*a); });
}

}  // namespace magtool
