// SPDX-License-Identifier: GPL-3.0-or-later
// magview in the browser (scripts/build-web).
#include "host/web/web_program.h"
#include "reader/program_flow.h"

int main(int argc, char** argv) {
  return host::web::RunWebProgram(argc, argv, "magview", &reader::RunMagazine);
}
