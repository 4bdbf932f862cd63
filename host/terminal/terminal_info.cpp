// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_info.h"

#include "host/terminal/character_set.h"

#include <cstdlib>

// The terminfo low-level interface; term.h defines macros with common
// names (lines, columns), so it is included here only.
#include <term.h>

namespace host::terminal {

namespace {

bool Present(const char* s) {
  return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

// The capability `name`, or `fallback` where the entry lacks it.
std::string String(const char* name, const std::string& fallback, bool* had = nullptr) {
  const char* s = tigetstr(name);
  if (had) *had = Present(s);
  return Present(s) ? WithoutPadding(s) : fallback;
}

}  // namespace

std::string WithoutPadding(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const std::size_t end = s.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

TerminalInfo QueryTerminalInfo(int fd) {
  TerminalInfo info;
  info.codeset = LocaleCodeset();
  const char* colorterm_env = std::getenv("COLORTERM");
  const std::string colorterm = colorterm_env ? colorterm_env : "";
  int error = 0;
  if (setupterm(nullptr, fd, &error) != 0) {  // 0 is OK
    info.colour_mode = ChooseColourMode(colorterm, 8, false);
    return info;
  }
  info.known = true;
  info.addressable = Present(tigetstr("cup"));
  const int colours = tigetnum("colors");
  const bool rgb = tigetflag("RGB") > 0 || Present(tigetstr("setrgbf"));
  info.colour_mode = ChooseColourMode(colorterm, colours, rgb);
  info.blink = Present(tigetstr("blink"));
  bool had_screen = false;
  info.enter_screen = String("smcup", "", &had_screen);
  info.leave_screen = had_screen ? String("rmcup", "") : "";
  info.hide_cursor = String("civis", "");
  info.show_cursor = String("cnorm", "");
  info.reset_attributes = String("sgr0", info.reset_attributes);
  info.clear = String("clear", info.clear);
  const char* ss = tigetstr("Ss");
  if (Present(ss)) {
    // Blinking underline (3) and blinking block (1), as the VGA's cursor.
    const char* underline = tiparm(ss, 3);
    if (underline) info.cursor_underline = WithoutPadding(underline);
    const char* block = tiparm(ss, 1);
    if (block) info.cursor_block = WithoutPadding(block);
    // DECSCUSR 0, the terminal's own default shape: terminfo's Se is
    // often a steady block, which is not what the user had.
    info.cursor_reset = "\x1b[0 q";
  }
  if (info.codeset != "UTF-8") {
    info.enable_acs = String("enacs", "");
    info.enter_acs = String("smacs", "");
    info.exit_acs = String("rmacs", "");
    info.acs_pairs = String("acsc", "");
    // SO shows G1, which only enacs makes the line-drawing set (screen's
    // and tmux's G1 is ASCII until then): without it, no line drawing.
    if (info.enable_acs.empty() && info.enter_acs == "\x0e") info.enter_acs.clear();
  }
  del_curterm(cur_term);
  return info;
}

}  // namespace host::terminal
