// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/commands/completion_table.h"

namespace magtool {
namespace {

// Walks the command tree depth first and appends one line for each command. AddLines gathers the
// words of a command, writes its line, then calls itself for the subcommands with a longer path.
void Join(std::string& words, const std::string& word) {
  words += (words.empty() ? "" : " ") + word;
}

void AddLines(CLI::App& app, const std::string& path, std::string& table) {
  std::string words;
  std::string valued;
  // The empty filter asks for all subcommands defined, not those parsed.
  for (CLI::App* sub : app.get_subcommands({})) Join(words, sub->get_name());
  for (const CLI::Option* option : app.get_options({})) {
    if (option->get_group().empty()) continue;  // hidden
    std::string names;
    for (const std::string& name : option->get_lnames()) Join(names, "--" + name);
    for (const std::string& name : option->get_snames()) Join(names, "-" + name);
    if (names.empty()) continue;  // a positional argument
    Join(words, names);
    // A flag takes no value and stays out of this list: --dither is only in words, --output in
    // both.
    if (option->get_items_expected_max() > 0) Join(valued, names);
  }
  table += path + "\t" + words + "\t" + valued + "\n";
  for (CLI::App* sub : app.get_subcommands({})) {
    AddLines(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), table);
  }
}

}  // namespace

std::string CompletionTable(CLI::App& app) {
  std::string table;
  AddLines(app, "", table);
  return table;
}

}  // namespace magtool
