// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/host_options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace host {

namespace {

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <typename T>
using Choices = std::initializer_list<std::pair<std::string_view, T>>;

// The command line, one word at a time: each option's handler takes its value
// (after '=' in the same word, else the next word) and sets its field, or
// fails with the message for a person.
class Parser {
 public:
  Parser(int argc, const char* const* argv, bool reads_folder)
      : argc_(argc), argv_(argv), reads_folder_(reads_folder) {}

  ParsedOptions Run() {
    for (i_ = 1; i_ < argc_; ++i_) {
      if (!Word(argv_[i_])) return parsed_;
    }
    if (options().png && !options().snapshots_dir) {
      Fail("--png needs --snapshots DIR");
    } else if (!options().snapshot_at_us.empty() && !options().snapshots_dir) {
      Fail("--snapshot-at needs --snapshots DIR");
    }
    return parsed_;
  }

 private:
  using Handler = bool (Parser::*)();
  struct Option {
    std::string_view name;
    Handler handle;
  };

  HostOptions& options() { return parsed_.options; }

  bool Fail(std::string message) {
    parsed_.error = std::move(message);
    return false;
  }

  // One word: an option (`--name=value` splits at '='), else the folder;
  // after `--` every word is the folder (one named "-x", say).
  bool Word(std::string_view arg) {
    if (options_ended_) return TakeFolder(arg, arg);
    if (arg == "--") {
      options_ended_ = true;
      return true;
    }
    name_ = arg;
    value_ = {};
    has_value_ = false;
    if (arg.starts_with("--")) {
      auto eq = arg.find('=');
      if (eq != std::string_view::npos) {
        name_ = arg.substr(0, eq);
        value_ = arg.substr(eq + 1);
        has_value_ = true;
      }
    }
    static constexpr Option kOptions[] = {
        {"-h", &Parser::Help},
        {"--help", &Parser::Help},
        {"--version", &Parser::Version},
        {"--display", &Parser::DisplayOption},
        {"-C", &Parser::Folder},
        {"--keys", &Parser::Keys},
        {"--goto", &Parser::Goto},
        {"--snapshots", &Parser::Snapshots},
        {"--snapshot-at", &Parser::SnapshotAt},
        {"--png", &Parser::Png},
        {"--audio", &Parser::Audio},
        {"--mute", &Parser::Mute},
        {"--opl", &Parser::Opl},
        {"--heap", &Parser::Heap},
        {"--scale", &Parser::Scale},
        {"--fullscreen", &Parser::Fullscreen},
        {"--aspect", &Parser::AspectOption},
        {"--scaling", &Parser::ScalingOption},
        {"--dots", &Parser::Dots},
        {"--graphics", &Parser::GraphicsOption},
    };
    for (const Option& option : kOptions) {
      if (option.name == name_) return (this->*option.handle)();
    }
    if (arg.starts_with("-") && arg != "-") {
      return Fail("unknown option \"" + std::string(arg) + "\" (see --help)");
    }
    return TakeFolder(arg, arg);
  }

  // The option's value, or a failure saying what it needs.
  bool NeedValue(const std::string& needs) {
    if (has_value_) return true;
    if (i_ + 1 >= argc_) return Fail(std::string(name_) + " needs " + needs);
    value_ = argv_[++i_];
    has_value_ = true;
    return true;
  }

  // One of a few words, each naming a setting; `names` lists them.
  template <typename T>
  bool Choose(const std::string& names, Choices<T> choices, T& field) {
    if (!NeedValue(names)) return false;
    for (const auto& [word, setting] : choices) {
      if (word == value_) {
        field = setting;
        return true;
      }
    }
    return Fail(std::string(name_) + " takes " + names + ", not \"" + std::string(value_) + "\"");
  }

  bool TakeFolder(std::string_view word, std::string_view dir) {
    if (!reads_folder_) {
      return Fail("reads no folder, so \"" + std::string(word) + "\" has no use (see --help)");
    }
    if (folder_given_) {
      return Fail("one issue folder only, not \"" + options().start_directory.string() +
                  "\" and \"" + std::string(dir) + "\"");
    }
    folder_given_ = true;
    options().start_directory = std::string(dir);
    return true;
  }

  // A flag: `--help=x` is refused rather than taken as --help.
  bool Flag(bool& field) {
    if (has_value_) {
      return Fail(std::string(name_) + " takes no value, not \"" + std::string(value_) + "\"");
    }
    return field = true;
  }
  bool Help() { return Flag(options().help); }
  bool Version() { return Flag(options().version); }
  bool Png() { return Flag(options().png); }
  bool Mute() { return Flag(options().mute); }
  bool Fullscreen() { return Flag(options().fullscreen); }

  bool DisplayOption() {
    return Choose<Display>(
        "window, terminal or none",
        {{"window", Display::kWindow}, {"terminal", Display::kTerminal}, {"none", Display::kNone}},
        options().display);
  }

  bool Folder() {
    if (!reads_folder_) return Fail("reads no folder, so \"-C\" has no use (see --help)");
    if (!NeedValue("a directory")) return false;
    return TakeFolder(value_, value_);
  }

  bool Keys() {
    if (!NeedValue("a key script, e.g. --keys \"down enter\"")) return false;
    KeyScriptResult script = ParseKeyScript(value_);
    if (!script.error.empty()) return Fail(script.error);
    options().keys_given = true;
    options().keys = std::move(script.keys);
    return true;
  }

  // ARTICLE[:PAGE], both from 1 (page 1 when left out).
  bool Goto() {
    if (!reads_folder_) return Fail("--goto: this program has no articles to go to");
    if (!NeedValue("an article and a page, e.g. --goto 4:2")) return false;
    const auto colon = value_.find(':');
    const auto article = ParseUnsigned(value_.substr(0, colon));
    const auto page = colon == std::string_view::npos ? std::optional<std::uint64_t>(1)
                                                      : ParseUnsigned(value_.substr(colon + 1));
    if (!article || !page || *article < 1 || *page < 1 || *article > 9999 || *page > 9999)
      return Fail("--goto takes ARTICLE:PAGE, both from 1 (e.g. 4:2), not \"" +
                  std::string(value_) + "\"");
    options().go_to = GotoTarget{static_cast<int>(*article), static_cast<int>(*page)};
    return true;
  }

  bool Snapshots() {
    if (!NeedValue("a directory")) return false;
    options().snapshots_dir = std::string(value_);
    return true;
  }

  // A comma-separated list of moments in milliseconds, kept sorted in
  // microseconds.
  bool SnapshotAt() {
    if (!NeedValue("milliseconds, e.g. 100,2500")) return false;
    std::vector<std::uint64_t>& moments = options().snapshot_at_us;
    std::string_view list = value_;
    while (!list.empty()) {
      auto comma = list.find(',');
      std::string_view item = list.substr(0, comma);
      auto ms = ParseUnsigned(item);
      if (!ms || *ms > 24ull * 3600 * 1000) {
        return Fail("--snapshot-at: \"" + std::string(item) + "\" is not a number of milliseconds");
      }
      moments.push_back(*ms * 1000);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
    std::sort(moments.begin(), moments.end());
    return true;
  }

  bool Audio() {
    if (!NeedValue("a file name, e.g. --audio music.wav")) return false;
    options().audio_path = std::string(value_);
    return true;
  }

  bool Opl() {
    const std::string names = "nuked, dosbox, mame or portable";
    if (!NeedValue(names)) return false;
    auto emulator = music::OplEmulatorFromName(value_);
    if (!emulator) return Fail("--opl takes " + names + ", not \"" + std::string(value_) + "\"");
    options().opl = *emulator;
    return true;
  }

  bool Heap() {
    if (!NeedValue("a number of bytes")) return false;
    auto bytes = ParseUnsigned(value_);
    if (!bytes || *bytes > 640 * 1024)
      return Fail("--heap takes 0 to 655360 bytes, not \"" + std::string(value_) + "\"");
    options().heap_bytes = static_cast<std::uint32_t>(*bytes);
    return true;
  }

  bool Scale() {
    if (!NeedValue("a whole number, e.g. --scale 2")) return false;
    auto factor = ParseUnsigned(value_);
    if (!factor || *factor < 1 || *factor > 16)
      return Fail("--scale takes 1 to 16, not \"" + std::string(value_) + "\"");
    options().scale = static_cast<int>(*factor);
    return true;
  }

  bool AspectOption() {
    return Choose<Aspect>("4:3 or none", {{"4:3", Aspect::k4x3}, {"none", Aspect::kNone}},
                          options().aspect);
  }

  bool ScalingOption() {
    return Choose<Scaling>(
        "sharp, nearest or smooth",
        {{"sharp", Scaling::kSharp}, {"nearest", Scaling::kNearest}, {"smooth", Scaling::kSmooth}},
        options().scaling);
  }

  bool Dots() { return Choose<int>("9 or 8", {{"9", 9}, {"8", 8}}, options().dots); }

  bool GraphicsOption() {
    return Choose<Graphics>("auto, sixel, kitty, iterm or blocks",
                            {{"auto", Graphics::kAuto},
                             {"sixel", Graphics::kSixel},
                             {"kitty", Graphics::kKitty},
                             {"iterm", Graphics::kIterm},
                             {"blocks", Graphics::kBlocks}},
                            options().graphics);
  }

  int argc_;
  const char* const* argv_;
  bool reads_folder_;
  ParsedOptions parsed_;
  bool folder_given_ = false;
  bool options_ended_ = false;
  int i_ = 1;
  std::string_view name_, value_;
  bool has_value_ = false;
};

}  // namespace

ParsedOptions ParseHostOptions(int argc, const char* const* argv, bool reads_folder) {
  return Parser(argc, argv, reads_folder).Run();
}

std::string HostOptionsHelp(bool reads_folder) {
  std::string text =
      "Host options (where the program runs):\n"
      "  --display=window|terminal|none\n"
      "                       where to show it (default: a window on a desktop, else\n"
      "                       the terminal, else none)\n";
  if (reads_folder) {
    text +=
        "  -C DIR               run as if started in DIR (data is read from DIR/res2);\n"
        "                       DIR alone means the same\n";
  }
  text += "  --keys SCRIPT        keys to type, e.g. \"down enter wait:500 esc\"\n";
  if (reads_folder) {
    text +=
        "  --goto A[:P]         start on page P of article A (the keys to it typed at\n"
        "                       once, the intro skipped); --keys go on from there\n";
  }
  text +=
      "  --snapshots DIR      write DIR/NNNN.json at every key read and at the end\n"
      "  --snapshot-at MS,... also snapshots at these moments of program time\n"
      "  --png                with --snapshots, also a picture of each (NNNN.png)\n";
  if (reads_folder) {
    text +=
        "  --audio FILE.wav     with --display=none, write the music as played to a WAV\n"
        "                       file\n"
        "  --mute               no sound\n"
        "  --opl=nuked|dosbox|mame|portable\n"
        "                       the OPL2 emulator the music sounds through (default\n"
        "                       nuked, the most exact; dosbox and mame cost less CPU;\n"
        "                       portable is our own, the web edition's)\n";
  }
  text +=
      "  --heap BYTES         conventional memory left for the heap (default 460800)\n"
      "  -h, --help           this text\n"
      "  --version            the program's name and version\n"
      "\n"
      "Window:\n"
      "  --scale N            window size as N times the picture (default: the largest\n"
      "                       that fits the desktop)\n"
      "  --fullscreen         start full screen (Alt+Enter switches in and out)\n"
      "  --aspect=4:3|none    4:3: the picture fills the window at a monitor's 4:3\n"
      "                       (default); none: square pixels at whole multiples\n"
      "  --scaling=sharp|nearest|smooth\n"
      "                       sharp (default): each pixel its exact share of the\n"
      "                       window; nearest: the nearest pixel; smooth: blurred\n"
      "  --dots=9|8           text character cells 9 dots wide (720x400, default) or 8\n"
      "                       (640x400)\n"
      "\n"
      "Terminal:\n"
      "  --graphics=auto|sixel|kitty|iterm|blocks\n"
      "                       mode 13h as a picture in that protocol, or in half\n"
      "                       blocks (auto: what the terminal says it shows)\n"
      "\n"
      "Keys of the window (never passed to the program):\n"
      "  Print Screen         the --png picture of the moment into the pictures folder\n";
  if (reads_folder) text += "  Pause                sound off and on (Ctrl+Pause is Ctrl-Break)\n";
  text +=
      "  Alt+Enter            full screen and back\n"
      "\n"
      "Key script tokens, separated by blanks or commas:\n"
      "  enter esc space tab backspace, up down left right home end pgup pgdn ins del\n"
      "  f1..f10, a single printable character, chr:HH (a character), ext:HH (an\n"
      "  extended key's scan code), ctrl-break, wait:MS (later keys arrive MS later).\n"
      "With --display=none keys come from --keys only.\n";
  return text;
}

std::string ExitCodesHelp() {
  return "Exit codes (besides the program's own):\n"
         "  64   a bad command line (the bad word is named), or an option the host\n"
         "       cannot honour (a --scale that does not fit the desktop)\n"
         "  69   the display cannot be used: no DISPLAY or WAYLAND_DISPLAY for a window,\n"
         "       a window system that does not answer, no terminal (or one that cannot\n"
         "       move its cursor) for --display=terminal\n"
         "  71   cannot go on for want of memory or a thread\n"
         "  74   an output (--snapshots, --audio, standard output) cannot be written\n"
         "  124  with --display=none, the program waits for a key --keys cannot give\n"
         "  128+N ended by signal N (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE)\n"
         "  255  ended by Ctrl-Break or Ctrl-C, or the window was closed\n";
}

Display ChooseDisplay(Display asked) {
  if (asked != Display::kAuto) return asked;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 && *x11) || (wayland && *wayland)) return Display::kWindow;
  if (::isatty(0) && (::isatty(1) || ::isatty(2))) return Display::kTerminal;
  return Display::kNone;
}

std::string DisplayUnavailable(Display display) {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  if (display == Display::kWindow && !set("DISPLAY") && !set("WAYLAND_DISPLAY") &&
      !set("SDL_VIDEODRIVER")) {
    return "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); use "
           "--display=terminal or --display=none";
  }
  if (display == Display::kTerminal && !(::isatty(0) && (::isatty(1) || ::isatty(2)))) {
    return "cannot draw in the terminal: standard input and output are not a terminal; use "
           "--display=window or --display=none";
  }
  return {};
}

}  // namespace host
