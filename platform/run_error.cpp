// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/run_error.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/printable_text.h"

namespace platform {

namespace {

// A call site as a 16:16 address: the segment from the source file's name,
// the offset from its line, so it is the same on every run of a build.
std::uint16_t SegmentOf(std::string_view file) {
  auto slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : file) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return static_cast<std::uint16_t>((hash ^ (hash >> 16)) & 0xFFFF);
}

}  // namespace

std::string RunErrorReport(int code, CallSite where) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", code % 1000,
                SegmentOf(where.file), where.line & 0xFFFF);
  return text;
}

const char* DosErrorText(int code) {
  switch (code) {
    case kErrorFileNotFound:
      return "file not found";
    case kErrorPathNotFound:
      return "path not found";
    case kErrorTooManyFiles:
      return "too many open files";
    case kErrorAccessDenied:
      return "access denied";
    case kErrorDiskRead:
      return "the file ended before all its bytes were read";
    case kErrorHeapOverflow:
      return "not enough memory";
    default:
      return "input/output error";
  }
}

void Halt(int exit_code) {
  throw ProgramHalt{exit_code, {}, {}};
}

void RunError(int code, std::string detail, CallSite where) {
  // The detail names files from data: printed safely wherever it goes.
  throw ProgramHalt{code, RunErrorReport(code, where), PrintableText(detail)};
}

std::optional<ProgramHalt> RunUntilHalt(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramHalt& halt) {
    return halt;
  }
  return std::nullopt;
}

}  // namespace platform
