// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/character_set.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <memory>

#include "host/core/final_screen.h"

namespace host::terminal {

namespace {

// The characters of code page 437 (and the half blocks) that the VT100
// line-drawing set has, or has something close to.
struct AcsCharacter {
  char32_t ch;
  char acs;
};
constexpr AcsCharacter kAcs[] = {
    {U'─', 'q'}, {U'│', 'x'}, {U'┌', 'l'}, {U'┐', 'k'}, {U'└', 'm'}, {U'┘', 'j'}, {U'├', 't'},
    {U'┤', 'u'}, {U'┬', 'w'}, {U'┴', 'v'}, {U'┼', 'n'}, {U'═', 'q'}, {U'║', 'x'}, {U'╔', 'l'},
    {U'╗', 'k'}, {U'╚', 'm'}, {U'╝', 'j'}, {U'╠', 't'}, {U'╣', 'u'}, {U'╦', 'w'}, {U'╩', 'v'},
    {U'╬', 'n'}, {U'╒', 'l'}, {U'╓', 'l'}, {U'╕', 'k'}, {U'╖', 'k'}, {U'╘', 'm'}, {U'╙', 'm'},
    {U'╛', 'j'}, {U'╜', 'j'}, {U'╞', 't'}, {U'╟', 't'}, {U'╡', 'u'}, {U'╢', 'u'}, {U'╤', 'w'},
    {U'╥', 'w'}, {U'╧', 'v'}, {U'╨', 'v'}, {U'╪', 'n'}, {U'╫', 'n'}, {U'░', 'a'}, {U'▒', 'a'},
    {U'▓', 'a'}, {U'█', '0'}, {U'·', '~'}, {U'∙', '~'}, {U'°', 'f'}, {U'±', 'g'}, {U'≤', 'y'},
    {U'≥', 'z'}, {U'π', '{'}, {U'£', '}'}, {U'♦', '`'}, {U'↑', '-'}, {U'↓', '.'}, {U'←', ','},
    {U'→', '+'}, {U'▲', '-'}, {U'▼', '.'}, {U'◄', ','}, {U'►', '+'},
};

// The nearest ASCII of what neither the locale nor the line-drawing set has.
struct AsciiCharacter {
  char32_t ch;
  char ascii;
};
constexpr AsciiCharacter kAscii[] = {
    {U'─', '-'}, {U'═', '='}, {U'│', '|'}, {U'║', '|'}, {U'░', ':'}, {U'▒', '%'}, {U'▓', '#'},
    {U'█', '#'}, {U'▄', '_'}, {U'▀', '"'}, {U'▌', '['}, {U'▐', ']'}, {U'■', '#'}, {U'·', '.'},
    {U'∙', '.'}, {U'•', '*'}, {U'○', 'o'}, {U'◙', 'o'}, {U'☺', ':'}, {U'☻', ':'}, {U'♥', '<'},
    {U'♦', '*'}, {U'♣', '*'}, {U'♠', '*'}, {U'♪', 'd'}, {U'♫', 'd'}, {U'☼', '*'}, {U'►', '>'},
    {U'◄', '<'}, {U'▲', '^'}, {U'▼', 'v'}, {U'↑', '^'}, {U'↓', 'v'}, {U'→', '>'}, {U'←', '<'},
    {U'↕', '|'}, {U'↔', '-'}, {U'‼', '!'}, {U'¶', 'P'}, {U'§', 'S'}, {U'⌂', '^'}, {U'°', 'o'},
    {U'±', '+'}, {U'≤', '<'}, {U'≥', '>'}, {U'÷', '/'}, {U'≈', '~'}, {U'√', 'v'}, {U'²', '2'},
    {U'∞', '8'}, {U'≡', '='}, {U'⌐', '-'}, {U'¬', '-'}, {U'½', '2'}, {U'¼', '4'}, {U'«', '<'},
    {U'»', '>'}, {U'¡', '!'}, {U'¿', '?'}, {U'ƒ', 'f'}, {U'ª', 'a'}, {U'º', 'o'}, {U'ß', 's'},
    {U'µ', 'u'}, {U'π', 'p'}, {U'£', 'L'}, {U'¥', 'Y'}, {U'¢', 'c'}, {U'₧', 'P'},
};

// `ch` in `codeset` through iconv; empty when the set lacks it.
std::string Convert(char32_t ch, const std::string& codeset) {
  iconv_t cd = iconv_open(codeset.c_str(), "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char in[4] = {static_cast<char>(ch & 0xFF), static_cast<char>((ch >> 8) & 0xFF),
                static_cast<char>((ch >> 16) & 0xFF), static_cast<char>(ch >> 24)};
  char result[16];
  char* in_p = in;
  char* out_p = result;
  std::size_t in_left = sizeof in, out_left = sizeof result;
  const std::size_t done = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return {};
  return std::string(result, static_cast<std::size_t>(out_p - result));
}

}  // namespace

CharacterSet::CharacterSet(std::string codeset, std::string enter_acs, std::string exit_acs,
                           std::string acsc)
    : utf8_(codeset == "UTF-8"),
      codeset_(std::move(codeset)),
      enter_acs_(std::move(enter_acs)),
      exit_acs_(std::move(exit_acs)) {
  if (enter_acs_.empty() || exit_acs_.empty()) return;
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) acs_[acsc[i]] = acsc[i + 1];
}

bool CharacterSet::has_half_blocks() const {
  return utf8_ || !Convert(U'▀', codeset_).empty();
}

CharacterSet::Glyph CharacterSet::Make(char32_t ch) const {
  if (ch < 0x80) return {std::string(1, static_cast<char>(ch)), false};
  if (std::string in_set = Convert(ch, codeset_); !in_set.empty()) return {in_set, false};
  for (const AcsCharacter& a : kAcs) {
    if (a.ch != ch) continue;
    auto it = acs_.find(a.acs);
    if (it != acs_.end()) return {std::string(1, it->second), true};
  }
  for (const AsciiCharacter& a : kAscii) {
    if (a.ch == ch) return {std::string(1, a.ascii), false};
  }
  // Corners and crossings of either kind of line; the letters of Latin-1
  // without their accents.
  if (ch >= 0x2500 && ch <= 0x257F) return {"+", false};
  constexpr char kLatin1[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  if (ch >= 0xC0 && ch <= 0xFF) return {std::string(1, kLatin1[ch - 0xC0]), false};
  return {"?", false};
}

const CharacterSet::Glyph& CharacterSet::Find(char32_t ch) {
  auto it = glyphs_.find(ch);
  if (it == glyphs_.end()) it = glyphs_.emplace(ch, Make(ch)).first;
  return it->second;
}

void CharacterSet::Append(char32_t ch, bool& in_acs, std::string& out) {
  if (utf8_) return AppendUtf8(out, ch);
  const Glyph& glyph = Find(ch);
  if (glyph.acs != in_acs) {
    out += glyph.acs ? enter_acs_ : exit_acs_;
    in_acs = glyph.acs;
  }
  out += glyph.bytes;
}

AppendCharacter AppendInLocale() {
  auto charset = std::make_shared<CharacterSet>(LocaleCodeset(), "", "", "");
  if (charset->utf8()) return AppendUtf8;
  return [charset](std::string& out, char32_t ch) {
    bool in_acs = false;
    charset->Append(ch, in_acs, out);
  };
}

std::string LocaleCodeset() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return "ANSI_X3.4-1968";
  std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return codeset;
}

}  // namespace host::terminal
