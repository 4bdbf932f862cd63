// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command table as bash completion takes it (`magtool
// --completion-table`, run at build time to make completion/magtool): one
// line for magtool and for each subcommand, "PATH<TAB>WORDS<TAB>VALUED":
// the subcommand words (`export html`), the subcommands and options it
// offers, and those of its options that take a value.
#include <CLI/CLI.hpp>
#include <string>

namespace magtool {

std::string CompletionTable(CLI::App& app);

}  // namespace magtool
