// SPDX-License-Identifier: GPL-3.0-or-later
// twister in the browser (scripts/build-web).
#include "host/web/web_program.h"
#include "twister/twister_renderer.h"

int main(int argc, char** argv) {
  return host::web::RunWebProgram(argc, argv, "twister", &twister::RunTwister);
}
