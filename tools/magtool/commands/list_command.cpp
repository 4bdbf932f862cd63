// SPDX-License-Identifier: GPL-3.0-or-later
// magtool list EXE
#include <cstdio>
#include <memory>

#include "platform/printable_text.h"
#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/formats/packer.h"

namespace magtool {

namespace {

// 1 when the table has problems.
int RunList(const std::string& exe) {
  const PackedTable table = ReadPackedTable(exe);
  const std::string shown = platform::PrintableText(exe);
  if (!table.packed) {
    std::printf("%s: no packed files (no trailer)\n", shown.c_str());
    return 0;
  }
  std::printf("%s: program %u bytes, %zu packed file%s, trailer at %u (packer byte %u)\n",
              shown.c_str(), table.program_size, table.files.size(),
              table.files.size() == 1 ? "" : "s", table.trailer_start, table.packer_byte);
  std::printf("  #   offset      size\n");
  for (const PackedEntry& e : table.files)
    std::printf(" %2d %8u %9u\n", e.number, e.offset, e.size);
  for (const std::string& p : table.problems) Note(p);
  return table.problems.empty() ? 0 : 1;
}

}  // namespace

void AddListCommand(Command& app, int& status) {
  auto exe = std::make_shared<std::string>();
  Command list = app.Subcommand("list", "Show the packed-file table of a program");
  list.Option("EXE", *exe, "The program").Required().ExistingFile();
  list.Run([exe, &status] { status = RunList(*exe); });
}

}  // namespace magtool
