// SPDX-License-Identifier: GPL-3.0-or-later
// magview and twister in the browser: one WebAssembly program for both, so
// that a site carries the host, the PC and the music once. The page names
// the program to run as argv[0] (Module.thisProgram, host/web/page/).
#include <string_view>

#include "host/web/web_program.h"
#include "reader/program_flow.h"
#include "twister/twister_renderer.h"

int main(int argc, char** argv) {
  if (argc > 0 && std::string_view(argv[0]) == "twister")
    return host::web::RunWebProgram(argc, argv, "twister", &twister::RunTwister);
  return host::web::RunWebProgram(argc, argv, "magview", &reader::RunMagazine);
}
