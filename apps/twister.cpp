// twister: the twisting bar in mode 13h.
#include "apps/program_main.h"
#include "twister/twister_renderer.h"

int main(int argc, char** argv) {
  return apps::RunProgram(argc, argv, "twister", &twister::RunTwister);
}
