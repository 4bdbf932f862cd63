// magtool: makes, checks, packs and publishes issues of the disk magazine.
// Every subcommand reads and shows the magazine's files through the
// reader's own code on the project's PC; each lives in commands/, see
// `magtool SUBCOMMAND --help`.
#include <CLI/CLI.hpp>

#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"

int main(int argc, char** argv) {
  using namespace magtool;
  CLI::App app{
      "magtool: make, check, pack and publish an issue of the disk magazine.\n"
      "Files are read and shown exactly as magview reads and shows them.",
      "magtool"};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Help for every subcommand");
  int status = 0;
  for (AddCommand add : kCommands) add(app, status);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  } catch (const Error& e) {
    Note(e.what());
    return 1;
  } catch (const std::exception& e) {
    Note(std::string("unexpected failure: ") + e.what());
    return 1;
  }
  return status;
}
