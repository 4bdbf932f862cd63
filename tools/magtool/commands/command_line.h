// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a subcommand's file sets up on the command line: its subcommands,
// options, footer and run. The parser (CLI11) stays in command_line.cpp: it
// is a large header, and each of the subcommands' files would parse it.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// CLI11's own name.
namespace CLI {  // NOLINT(readability-identifier-naming)
class App;
class Option;
}  // namespace CLI

namespace magtool {

// An option or positional argument just added, to be refined.
class Argument {
 public:
  explicit Argument(CLI::Option& option) : option_(&option) {}
  Argument& Required();
  // The value names a file, a folder, that exists.
  Argument& ExistingFile();
  Argument& ExistingDirectory();
  // The value within [low, high].
  Argument& Range(int low, int high);
  Argument& Range(double low, double high);
  Argument& OneOf(std::initializer_list<std::string> values);
  // How many values it takes: `max` -1 for any number.
  Argument& Expected(int min, int max);

 private:
  CLI::Option* option_;
};

// magtool or one of its subcommands. A handle: copies set up the same one.
class Command {
 public:
  explicit Command(CLI::App& app) : app_(&app) {}
  Command Subcommand(const std::string& name, const std::string& description);
  // One of its subcommands must be given.
  Command& RequireSubcommand();
  Command& Footer(const std::string& text);
  // `names`: "-o,--output", "--fit", or a positional's name ("PNG").
  Argument Option(const std::string& names, std::string& value, const std::string& description);
  Argument Option(const std::string& names, int& value, const std::string& description);
  Argument Option(const std::string& names, double& value, const std::string& description);
  Argument Option(const std::string& names, std::vector<std::string>& values,
                  const std::string& description);
  Argument Flag(const std::string& names, bool& value, const std::string& description);
  // What runs when the command line names this command.
  Command& Run(std::function<void()> run);

 private:
  CLI::App* app_;
};

}  // namespace magtool
