// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// magtool's subcommands, one line each, in the order `magtool --help` lists
// them. Each NAME_command.cpp adds its subcommand to the program with its
// help, its options and its run.
#include "tools/magtool/commands/command_line.h"

namespace magtool {

// Adds one subcommand to `app`. Its run leaves magtool's exit status in
// `status` (0 done, 1 problems found) and throws Error for what the user has
// to put right.
using AddCommand = void (*)(Command& app, int& status);

void AddCheckCommand(Command& app, int& status);
void AddArticleCommand(Command& app, int& status);
void AddScreenCommand(Command& app, int& status);
void AddPcxCommand(Command& app, int& status);
void AddFontCommand(Command& app, int& status);
void AddPackCommand(Command& app, int& status);
void AddListCommand(Command& app, int& status);
void AddUnpackCommand(Command& app, int& status);
void AddMusicCommand(Command& app, int& status);
void AddExportCommand(Command& app, int& status);
void AddFindCommand(Command& app, int& status);
// `export site`, under the export command (export_site_command.cpp).
void AddExportSiteCommand(Command& exporter, int& status);
void AddBuildCommand(Command& app, int& status);
void AddNewCommand(Command& app, int& status);

inline constexpr AddCommand kCommands[] = {
    AddCheckCommand, AddArticleCommand, AddScreenCommand, AddPcxCommand,   AddFontCommand,
    AddPackCommand,  AddListCommand,    AddUnpackCommand, AddMusicCommand, AddExportCommand,
    AddFindCommand,  AddBuildCommand,   AddNewCommand,
};

}  // namespace magtool
