// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start of a program in the browser: host options from the page's
// arguments, the web host, the PC, the program, and the end told to the page.
namespace host::web {

using ProgramBody = void (*)();

// The page's arguments are the host options (`-C DIR`, `--keys`, `--opl`,
// `--heap`, `--mute`) and the web host's own: `--virtual-clock`,
// `--record-screens`, `--record-audio=MS`.
int RunWebProgram(int argc, char** argv, const char* program_name, ProgramBody body);

}  // namespace host::web
