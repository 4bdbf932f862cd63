// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The characters of the screen in the terminal's character set. In a UTF-8
// locale they are written as UTF-8; in any other (LANG=C, ISO-8859-1) each
// goes in the locale's own set where it has it (iconv), else through the
// terminal's line-drawing set (smacs/rmacs and acsc of terminfo), else as
// the nearest ASCII.
#include <string>
#include <unordered_map>

#include "host/core/final_screen.h"

namespace host::terminal {

class CharacterSet {
 public:
  // UTF-8.
  CharacterSet() = default;
  // `codeset` as nl_langinfo(CODESET) names it; the line-drawing strings as
  // terminfo gives them (empty: none).
  CharacterSet(std::string codeset, std::string enter_acs, std::string exit_acs, std::string acsc);

  bool utf8() const { return utf8_; }
  // Whether the upper half block can be shown (pictures in half blocks).
  bool has_half_blocks() const;

  // Appends `ch`, switching the line-drawing set on or off as it needs;
  // `in_acs` is whether it is on (off after a reset of the terminal).
  void Append(char32_t ch, bool& in_acs, std::string& out);
  // The bytes that turn the line-drawing set off.
  const std::string& exit_acs() const { return exit_acs_; }

 private:
  struct Glyph {
    std::string bytes;
    bool acs = false;
  };
  const Glyph& Find(char32_t ch);
  Glyph Make(char32_t ch) const;

  bool utf8_ = true;
  std::string codeset_, enter_acs_, exit_acs_;
  std::unordered_map<char, char> acs_;  // VT100 line-drawing character -> the terminal's
  std::unordered_map<char32_t, Glyph> glyphs_;
};

// Text for standard output (the final screen) in the locale's character
// set: as is in UTF-8; otherwise through iconv, else the nearest ASCII (no
// line-drawing set: the output may be a file or a pipe). A C locale's user
// gets ASCII rather than code page 437's own bytes: ASCII reads the same in
// every terminal and tool, where bytes above 127 are invalid UTF-8 in most
// terminals and "binary" to grep in that locale; a code page 437 locale
// (codeset IBM437) gets those bytes through iconv.
AppendCharacter AppendInLocale();

// The codeset of the user's locale (LC_ALL, LC_CTYPE, LANG), "UTF-8" for
// UTF-8 locales; "ANSI_X3.4-1968" (ASCII) for C and for unknown locales.
std::string LocaleCodeset();

}  // namespace host::terminal
