#pragma once
// The start of both programs: host options, the host, the PC, the program,
// and what is left on the screen and in the shell when it ends.
namespace apps {

using ProgramBody = void (*)();

int RunProgram(int argc, char** argv, const char* program_name, ProgramBody body);

}  // namespace apps
