#include "host/core/host_options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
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

}  // namespace

ParsedOptions ParseHostOptions(int argc, const char* const* argv, bool reads_folder) {
  ParsedOptions parsed;
  HostOptions& o = parsed.options;
  auto fail = [&](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  bool folder_given = false;
  auto take_folder = [&](std::string_view word, std::string_view dir) -> bool {
    if (!reads_folder) {
      parsed.error = "reads no folder, so \"" + std::string(word) + "\" has no use (see --help)";
      return false;
    }
    if (folder_given) {
      parsed.error = "one issue folder only, not \"" + o.start_directory.string() + "\" and \"" +
                     std::string(dir) + "\"";
      return false;
    }
    folder_given = true;
    o.start_directory = std::string(dir);
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg, value;
    bool has_value = false;
    if (arg.starts_with("--")) {
      auto eq = arg.find('=');
      if (eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        has_value = true;
      }
    }
    auto needs_value = [&](std::string_view option) -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      has_value = true;
      (void)option;
      return true;
    };
    const bool flag = name == "--help" || name == "--version" || name == "--png" ||
                      name == "--mute" || name == "--fullscreen";
    if (flag && has_value) {
      return fail(std::string(name) + " takes no value, not \"" + std::string(value) + "\"");
    }
    if (name == "-h" || name == "--help") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--display") {
      if (!needs_value(name)) return fail("--display needs window, terminal or none");
      if (value == "window") {
        o.display = Display::kWindow;
      } else if (value == "terminal") {
        o.display = Display::kTerminal;
      } else if (value == "none") {
        o.display = Display::kNone;
      } else {
        return fail("--display takes window, terminal or none, not \"" + std::string(value) + "\"");
      }
    } else if (name == "-C") {
      if (!reads_folder) return fail("reads no folder, so \"-C\" has no use (see --help)");
      if (!needs_value(name)) return fail("-C needs a directory");
      if (!take_folder(value, value)) return parsed;
    } else if (name == "--keys") {
      if (!needs_value(name)) return fail("--keys needs a key script, e.g. --keys \"down enter\"");
      KeyScriptResult script = ParseKeyScript(value);
      if (!script.error.empty()) return fail(script.error);
      o.keys_given = true;
      o.keys = std::move(script.keys);
    } else if (name == "--snapshots") {
      if (!needs_value(name)) return fail("--snapshots needs a directory");
      o.snapshots_dir = std::string(value);
    } else if (name == "--snapshot-at") {
      if (!needs_value(name)) return fail("--snapshot-at needs milliseconds, e.g. 100,2500");
      std::string_view list = value;
      while (!list.empty()) {
        auto comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        auto ms = ParseUnsigned(item);
        if (!ms || *ms > 24ull * 3600 * 1000) {
          return fail("--snapshot-at: \"" + std::string(item) +
                      "\" is not a number of milliseconds");
        }
        o.snapshot_at_us.push_back(*ms * 1000);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
      std::sort(o.snapshot_at_us.begin(), o.snapshot_at_us.end());
    } else if (name == "--png") {
      o.png = true;
    } else if (name == "--audio") {
      if (!needs_value(name)) return fail("--audio needs a file name, e.g. --audio music.wav");
      o.audio_path = std::string(value);
    } else if (name == "--mute") {
      o.mute = true;
    } else if (name == "--opl") {
      if (!needs_value(name)) return fail("--opl needs nuked, dosbox, mame or portable");
      auto emulator = music::OplEmulatorFromName(value);
      if (!emulator) {
        return fail("--opl takes nuked, dosbox, mame or portable, not \"" + std::string(value) +
                    "\"");
      }
      o.opl = *emulator;
    } else if (name == "--heap") {
      if (!needs_value(name)) return fail("--heap needs a number of bytes");
      auto bytes = ParseUnsigned(value);
      if (!bytes || *bytes > 640 * 1024) {
        return fail("--heap takes 0 to 655360 bytes, not \"" + std::string(value) + "\"");
      }
      o.heap_bytes = static_cast<std::uint32_t>(*bytes);
    } else if (name == "--scale") {
      if (!needs_value(name)) return fail("--scale needs a whole number, e.g. --scale 2");
      auto factor = ParseUnsigned(value);
      if (!factor || *factor < 1 || *factor > 16) {
        return fail("--scale takes 1 to 16, not \"" + std::string(value) + "\"");
      }
      o.scale = static_cast<int>(*factor);
    } else if (name == "--fullscreen") {
      o.fullscreen = true;
    } else if (name == "--aspect") {
      if (!needs_value(name)) return fail("--aspect needs 4:3 or none");
      if (value == "4:3") {
        o.aspect = Aspect::k4x3;
      } else if (value == "none") {
        o.aspect = Aspect::kNone;
      } else {
        return fail("--aspect takes 4:3 or none, not \"" + std::string(value) + "\"");
      }
    } else if (name == "--scaling") {
      if (!needs_value(name)) return fail("--scaling needs sharp, nearest or smooth");
      if (value == "sharp") {
        o.scaling = Scaling::kSharp;
      } else if (value == "nearest") {
        o.scaling = Scaling::kNearest;
      } else if (value == "smooth") {
        o.scaling = Scaling::kSmooth;
      } else {
        return fail("--scaling takes sharp, nearest or smooth, not \"" + std::string(value) + "\"");
      }
    } else if (name == "--dots") {
      if (!needs_value(name)) return fail("--dots needs 9 or 8");
      if (value == "9" || value == "8") {
        o.dots = value[0] - '0';
      } else {
        return fail("--dots takes 9 or 8, not \"" + std::string(value) + "\"");
      }
    } else if (name == "--graphics") {
      constexpr std::pair<std::string_view, Graphics> kGraphics[] = {
          {"auto", Graphics::kAuto},   {"sixel", Graphics::kSixel},   {"kitty", Graphics::kKitty},
          {"iterm", Graphics::kIterm}, {"blocks", Graphics::kBlocks},
      };
      if (!needs_value(name)) return fail("--graphics needs auto, sixel, kitty, iterm or blocks");
      auto it = std::find_if(std::begin(kGraphics), std::end(kGraphics),
                             [&](const auto& g) { return g.first == value; });
      if (it == std::end(kGraphics)) {
        return fail("--graphics takes auto, sixel, kitty, iterm or blocks, not \"" +
                    std::string(value) + "\"");
      }
      o.graphics = it->second;
    } else if (arg.starts_with("-") && arg != "-") {
      return fail("unknown option \"" + std::string(arg) + "\" (see --help)");
    } else if (!take_folder(arg, arg)) {
      return parsed;
    }
  }
  if (o.png && !o.snapshots_dir) return fail("--png needs --snapshots DIR");
  if (!o.snapshot_at_us.empty() && !o.snapshots_dir)
    return fail("--snapshot-at needs --snapshots DIR");
  return parsed;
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
  text +=
      "  --keys SCRIPT        keys to type, e.g. \"down enter wait:500 esc\"\n"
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
