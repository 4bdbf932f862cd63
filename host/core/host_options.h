#pragma once
// The host options that both programs take (the programs themselves take no
// arguments).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/core/key_script.h"

namespace host {

enum class Display { kAuto, kWindow, kTerminal, kNone };

struct HostOptions {
  Display display = Display::kAuto;
  std::filesystem::path start_directory = ".";
  bool keys_given = false;
  std::vector<ScriptedKey> keys;
  std::optional<std::filesystem::path> snapshots_dir;
  std::vector<std::uint64_t> snapshot_at_us;  // sorted
  bool png = false;
  std::optional<std::filesystem::path> audio_path;
  bool mute = false;
  std::optional<std::uint32_t> heap_bytes;
  bool help = false;
};

// Exit code for bad host options: no program path uses it.
inline constexpr int kExitUsage = 64;

struct ParsedOptions {
  HostOptions options;
  std::string error;  // empty when the options are sound
};

ParsedOptions ParseHostOptions(int argc, const char* const* argv);

std::string HostOptionsHelp(const std::string& program);

// The display to use when none was asked for: a window where a graphical
// display is there, else the terminal where standard input and output are
// one, else none.
Display ChooseDisplay(Display asked);

}  // namespace host
