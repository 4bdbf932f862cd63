// SPDX-License-Identifier: GPL-3.0-or-later
// magtool: makes, checks, packs and publishes issues of the disk magazine.
// Every subcommand reads and shows the magazine's files through the
// reader's own code on the project's PC; each lives in commands/, see
// `magtool SUBCOMMAND --help`.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "host/native/output_file.h"
#include "kormalinta/version.h"
#include "platform/printable_text.h"
#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/commands/completion_table.h"
#include "tools/magtool/commands/help_formatter.h"

namespace {

// A bad command line: exit code 64, as magview's and twister's.
constexpr int kExitUsage = 64;
// magtool itself is broken (its command table cannot be made): 70, the
// usual code of an internal error.
constexpr int kExitSoftware = 70;

std::string SubcommandNames(const CLI::App& app) {
  std::string names;
  for (const CLI::App* sub : app.get_subcommands({})) {
    names += (names.empty() ? "" : ", ") + sub->get_name();
  }
  return names;
}

// The subcommand words on the command line, level by level (`export html`):
// what is wrong with them, naming the word and the subcommands of its level,
// or nothing when they are all known.
std::string CheckSubcommandWords(CLI::App& app, int argc, char** argv) {
  CLI::App* level = &app;
  std::string path;  // the subcommands above this level: "", "export"
  for (int i = 1;; ++i) {
    if (level->get_require_subcommand_min() == 0) return {};
    const std::string names = SubcommandNames(*level);
    const std::string of = path.empty() ? "" : " of " + path;
    if (i >= argc) {
      return (path.empty() ? "no subcommand given" : path + " needs a subcommand") +
             "; the subcommands" + of + " are " + names + " (magtool " + path +
             (path.empty() ? "" : " ") + "SUBCOMMAND --help explains each)";
    }
    const std::string word = argv[i];
    if (word.starts_with("-")) {
      if (level->get_option_no_throw(word.substr(0, word.find('='))) != nullptr) return {};
      return "unknown option \"" + word + "\"; the subcommands" + of + " are " + names;
    }
    const auto named = level->get_subcommands([&](CLI::App* sub) { return sub->check_name(word); });
    if (named.empty()) {
      return "unknown subcommand \"" + word + "\"" + of + "; the subcommands" + of + " are " +
             names;
    }
    level = named.front();
    path += (path.empty() ? "" : " ") + word;
  }
}

// The program: every subcommand of commands/commands.h with its options
// and help, then the one the command line asks for; the exit status.
int RunMagtool(int argc, char** argv) {
  using namespace magtool;
  CLI::App app{
      "magtool: make, check, pack and publish an issue of the disk magazine.\n"
      "Files are read and shown exactly as magview reads and shows them.",
      "magtool"};
  // Set before the subcommands are added: each takes its parent's.
  app.formatter(std::make_shared<HelpFormatter>());
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Help for every subcommand");
  int status = 0;
  Command root(app);
  for (AddCommand add : kCommands) add(root, status);
  app.set_version_flag("--version", std::string("magtool ") + kormalinta::kVersion + "\n" +
                                        kormalinta::kLicenceLine);
  app.footer(
      "Exit codes: 0 done, 1 problems found or an error in the input, 2 check cannot read the\n"
      "folder, 64 a bad command line (an unknown subcommand or option, a missing argument),\n"
      "70 magtool itself is broken.");

  // Not in the help: the table the build makes bash completion from.
  if (argc == 2 && std::string(argv[1]) == "--completion-table") {
    std::fputs(CompletionTable(app).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (const std::string wrong = CheckSubcommandWords(app, argc, argv); !wrong.empty()) {
    Note(wrong);
    return kExitUsage;
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    status = app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    status = app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    status = app.exit(e);
  } catch (const CLI::ParseError& e) {
    Note(e.what() + std::string(" (see --help)"));
    status = kExitUsage;
  } catch (const Error& e) {
    Note(e.what());
    status = 1;
  } catch (const std::bad_alloc&) {
    Note("out of memory");
    status = 1;
  } catch (const std::exception& e) {
    Note(std::string("unexpected failure: ") + e.what());
    status = 1;
  } catch (...) {
    Note("unexpected failure");
    status = 1;
  }
  // A report that did not all reach standard output (a full device) is a
  // failure too.
  std::string error;
  if (!host::CloseStandardOutput(&error)) {
    Note(error);
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace

// What RunMagtool does not catch is reported here without building a
// message (memory may have run out): CLI11 refusing the command table while
// it is set up (an option or subcommand added twice, a bad name), which is
// magtool's own fault, and a failure while an error is reported.
int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) is an ordinary write error (EFBIG): the
  // output's temporary file or folder is removed and the reason said.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return RunMagtool(argc, argv);
  } catch (const CLI::Error& e) {
    std::fprintf(stderr, "magtool: broken: its command line cannot be set up: %s\n",
                 platform::PrintableLines(e.what()).c_str());
    return kExitSoftware;
  } catch (const std::bad_alloc&) {
    std::fputs("magtool: out of memory\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "magtool: unexpected failure: %s\n",
                 platform::PrintableLines(e.what()).c_str());
    return 1;
  } catch (...) {
    std::fputs("magtool: unexpected failure\n", stderr);
    return 1;
  }
}
