// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/commands/command_line.h"

#include <CLI/CLI.hpp>

#include <utility>

namespace magtool {

// Passes the setup calls of the subcommands on to CLI11. Refining calls change the option or app
// behind the handle and return the handle itself, so that they chain; Subcommand, Option and Flag
// return a new handle. The handles own nothing: the top CLI::App must outlive them, and a variable
// bound by Option or Flag must live until the parse, which is when it is written.
Argument& Argument::Required() {
  option_->required();
  return *this;
}

Argument& Argument::ExistingFile() {
  // Tested during the parse, before the command's run; a folder does not pass as a file.
  option_->check(CLI::ExistingFile);
  return *this;
}

Argument& Argument::ExistingDirectory() {
  option_->check(CLI::ExistingDirectory);
  return *this;
}

Argument& Argument::Range(int low, int high) {
  // Both ends are allowed. A call with one int and one double is ambiguous between the two
  // overloads, so give both ends the same type.
  option_->check(CLI::Range(low, high));
  return *this;
}

Argument& Argument::Range(double low, double high) {
  option_->check(CLI::Range(low, high));
  return *this;
}

Argument& Argument::OneOf(std::initializer_list<std::string> values) {
  // Copied into a vector, as the list's own array does not outlive the call while the validator is
  // used later, at the parse.
  option_->check(CLI::IsMember(std::vector<std::string>(values)));
  return *this;
}

Argument& Argument::Expected(int min, int max) {
  option_->expected(min, max);
  return *this;
}

Command Command::Subcommand(const std::string& name, const std::string& description) {
  return Command(*app_->add_subcommand(name, description));
}

Command& Command::RequireSubcommand() {
  // Sets both the least and the most number of subcommands to one.
  app_->require_subcommand(1);
  return *this;
}

Command& Command::Footer(const std::string& text) {
  app_->footer(text);
  return *this;
}

Argument Command::Option(const std::string& names, std::string& value,
                         const std::string& description) {
  return Argument(*app_->add_option(names, value, description));
}

Argument Command::Option(const std::string& names, int& value, const std::string& description) {
  return Argument(*app_->add_option(names, value, description));
}

Argument Command::Option(const std::string& names, double& value, const std::string& description) {
  return Argument(*app_->add_option(names, value, description));
}

Argument Command::Option(const std::string& names, std::vector<std::string>& values,
                         const std::string& description) {
  return Argument(*app_->add_option(names, values, description));
}

Argument Command::Flag(const std::string& names, bool& value, const std::string& description) {
  return Argument(*app_->add_flag(names, value, description));
}

Command& Command::Run(std::function<void()> run) {
  // CLI11 calls this during the parse, once the bound variables hold their values.
  app_->callback(std::move(run));
  return *this;
}

}  // namespace magtool
