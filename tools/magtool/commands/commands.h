// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// magtool's subcommands, one line each, in the order `magtool --help` lists
// them. Each NAME_command.cpp adds its subcommand to the program with its
// help, its options and its run.
#include <CLI/CLI.hpp>

namespace magtool {

// Adds one subcommand to `app`. Its run leaves magtool's exit status in
// `status` (0 done, 1 problems found) and throws Error for what the user has
// to put right.
using AddCommand = void (*)(CLI::App& app, int& status);

void AddCheckCommand(CLI::App& app, int& status);
void AddArticleCommand(CLI::App& app, int& status);
void AddScreenCommand(CLI::App& app, int& status);
void AddPcxCommand(CLI::App& app, int& status);
void AddFontCommand(CLI::App& app, int& status);
void AddPackCommand(CLI::App& app, int& status);
void AddListCommand(CLI::App& app, int& status);
void AddUnpackCommand(CLI::App& app, int& status);
void AddMusicCommand(CLI::App& app, int& status);
void AddExportCommand(CLI::App& app, int& status);
void AddFindCommand(CLI::App& app, int& status);
// `export site`, under the export command (export_site_command.cpp).
void AddExportSiteCommand(CLI::App& exporter, int& status);
void AddBuildCommand(CLI::App& app, int& status);
void AddNewCommand(CLI::App& app, int& status);

inline constexpr AddCommand kCommands[] = {
    AddCheckCommand, AddArticleCommand, AddScreenCommand, AddPcxCommand,   AddFontCommand,
    AddPackCommand,  AddListCommand,    AddUnpackCommand, AddMusicCommand, AddExportCommand,
    AddFindCommand,  AddBuildCommand,   AddNewCommand,
};

}  // namespace magtool
