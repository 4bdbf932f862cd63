// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host options that the programs take (the programs themselves take no
// arguments). magview also takes the folder as its one word that is
// not an option: `magview DIR` is `magview -C DIR`.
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

// The terminal's pictures: asked of the terminal, or one protocol, or half
// blocks.
enum class Graphics { kAuto, kSixel, kKitty, kIterm, kBlocks };

// --goto A:P: start on page P of article A (host/core/goto_walk.h).
struct GotoTarget {
  int article = 1, page = 1;
};

struct HostOptions {
  Display display = Display::kAuto;
  std::filesystem::path start_directory = ".";
  bool keys_given = false;
  std::optional<GotoTarget> go_to;
  std::vector<ScriptedKey> keys;
  std::optional<std::filesystem::path> snapshots_dir;
  std::vector<std::uint64_t> snapshot_at_us;  // sorted
  bool png = false;
  std::optional<std::filesystem::path> audio_path;
  bool mute = false;
  // Set by the program, not an option: false for one that plays no sound
  // (twister), which then opens no sound device at all.
  bool plays_sound = true;
  music::OplEmulator opl = music::kDefaultOplEmulator;  // --opl
  std::optional<std::uint32_t> heap_bytes;
  // Window: size as a multiple of the picture (unset: the largest that fits
  // the desktop), full screen, aspect, text cell width in dots (9 or 8).
  std::optional<int> scale;
  bool fullscreen = false;
  Aspect aspect = Aspect::k4x3;
  Scaling scaling = Scaling::kSharp;
  int dots = 9;
  // Terminal: how mode 13h is shown (auto: what the terminal answers it has).
  Graphics graphics = Graphics::kAuto;
  bool help = false;
  bool version = false;
};

// Exit code for a bad command line (a bad host option, a word the program
// does not take): no program path uses it.
inline constexpr int kExitUsage = 64;
// Exit code when the display asked for (or chosen) cannot be opened at all:
// no window system to open a window on, no terminal to draw in.
inline constexpr int kExitNoDisplay = 69;
// The exit code of a run whose outputs could not be written completely. No
// other way out uses it: DOS programs end with their run-time error numbers
// (1..216), a halt (255), a key script that runs out (124), bad options (64)
// or a signal (128 + its number).
inline constexpr int kExitOutputFailed = 74;

struct ParsedOptions {
  HostOptions options;
  std::string error;  // empty when the options are sound
};

// `reads_folder`: the program reads its data from a folder (-C DIR, or DIR
// alone); a program that reads none refuses both, naming the word.
ParsedOptions ParseHostOptions(int argc, const char* const* argv, bool reads_folder = true);

// The host options, as --help lists them, and the key script's words. -C and
// the sound options only for a program that reads a folder (the reader, the
// one with music).
std::string HostOptionsHelp(bool reads_folder = true);

// The exit codes every program shares, as --help lists them.
std::string ExitCodesHelp();

// The display to use when none was asked for, by where a person is: a window
// on a desktop (a graphical display is there), else the terminal when
// standard input is one and standard output or error is too, else none.
Display ChooseDisplay(Display asked);

// Why `display` (as chosen) cannot be opened at all, for a person: no window
// system for a window (neither DISPLAY nor WAYLAND_DISPLAY, nor an
// SDL_VIDEODRIVER asked for), no terminal for the terminal. Empty when it can
// be tried.
std::string DisplayUnavailable(Display display);

}  // namespace host
