// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start of the programs: the command line, the host, the PC, the
// program, and what is left on the screen and in the shell when it ends.
#include <filesystem>
#include <string>

#include "platform/run_error.h"

namespace apps {

using ProgramBody = void (*)();

struct ProgramInfo {
  const char* name;
  ProgramBody body;
  // The program reads its data from a folder: -C DIR, or DIR alone.
  bool reads_folder;
  // --help's words after the usage line: what the program does, its keys.
  const char* about;
  // For a person, a better line than a run-time error's own (empty: keep
  // it), given the folder the program ran in.
  std::string (*explain)(const platform::ProgramHalt& halt,
                         const std::filesystem::path& start_directory) = nullptr;
  // The program makes sound (magview's music); twister makes none.
  bool plays_sound = true;
  // A key script that does something in this program, for the line that
  // says --keys is needed.
  const char* example_keys = "down enter esc";
};

int RunProgram(int argc, char** argv, const ProgramInfo& program);

}  // namespace apps
