// SPDX-License-Identifier: GPL-3.0-or-later
// twister: the twisting bar in mode 13h.
#include "apps/program_main.h"
#include "twister/twister_renderer.h"

namespace {

constexpr char kAbout[] =
    "Usage: twister [host options]\n"
    "\n"
    "Shows a twisting bar in 320x200 graphics in three stages, then prints the word\n"
    "\"zumbelo\" and ends with exit code 0.\n"
    "\n"
    "Keys: any key ends the running stage (a key sent as two codes, such as an arrow\n"
    "or a function key, ends two). Ctrl-Break ends the program at once (exit code\n"
    "255). A heap too small for its 64000-byte frame buffer (--heap) ends it with\n"
    "\"Runtime error 203 at SSSS:OOOO.\" and exit code 203.\n";

}  // namespace

int main(int argc, char** argv) {
  return apps::RunProgram(
      argc, argv,
      {"twister", &twister::RunTwister, false, kAbout, nullptr, false, "space space space"});
}
