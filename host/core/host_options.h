#pragma once
// The host options that both programs take (the programs themselves take no
// arguments).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/core/key_script.h"
#include "music/opl_emulator.h"

namespace host {

enum class Display { kAuto, kWindow, kTerminal, kNone };

// How the window fits the picture: the 4:3 of a monitor, filling the window;
// or the picture's own square pixels at a whole multiple.
enum class Aspect { k4x3, kNone };

// How the picture is scaled to the window: sharp (a whole multiple by
// nearest neighbour, then a linear filter for the fraction left), nearest
// neighbour alone, or a linear filter alone.
enum class Scaling { kSharp, kNearest, kSmooth };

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
  music::OplEmulator opl = music::kDefaultOplEmulator;  // --opl
  std::optional<std::uint32_t> heap_bytes;
  // Window: size as a multiple of the picture (unset: the largest that fits
  // the desktop), full screen, aspect, text cell width in dots (9 or 8).
  std::optional<int> scale;
  bool fullscreen = false;
  Aspect aspect = Aspect::k4x3;
  Scaling scaling = Scaling::kSharp;
  int dots = 9;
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
