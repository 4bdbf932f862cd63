// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ending the program: a halt with an exit code, or a run-time error with the
// report "Runtime error NNN at SSSS:OOOO.". Both unwind to the host as a
// ProgramHalt, so a program's code has no other error path.
#include <functional>
#include <optional>
#include <string>

#include "platform/call_site.h"

namespace platform {

inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorDiskRead = 100;
inline constexpr int kErrorHeapOverflow = 203;
inline constexpr int kExitBreak = 255;

struct ProgramHalt {
  int exit_code = 0;
  std::string report;  // the run-time error line, without line end; empty for a halt
  std::string detail;  // for a person: which file and what went wrong (printable)
};

[[noreturn]] void Halt(int exit_code);
[[noreturn]] void RunError(int code, std::string detail, CallSite where = CallSite::current());

// Runs a program body on the booted PC until it returns or halts: the halt
// it ended with, or nothing when it returned.
std::optional<ProgramHalt> RunUntilHalt(const std::function<void()>& body);

// "Runtime error 002 at 1A2B:0033." for a call site.
std::string RunErrorReport(int code, CallSite where);

// A person's words for a DOS error code ("file not found").
const char* DosErrorText(int code);

}  // namespace platform
