// magview: the reader of the disk magazine.
#include "apps/program_main.h"
#include "reader/program_flow.h"

int main(int argc, char** argv) {
  return apps::RunProgram(argc, argv, "magview", &reader::RunMagazine);
}
