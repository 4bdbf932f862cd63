// psf_to_fnt: turns an 8x16 PC Screen Font (PSF1 or PSF2, with its Unicode
// table) into a raw code page 437 text font: 256 glyphs of 16 bytes, one byte
// per pixel row from the top, bit 7 the leftmost pixel; 4096 bytes in all.
// Each byte is mapped to its Unicode character and that character to a glyph
// through the font's table. A character the font has no glyph of its own for
// is taken from a fallback font, or else drawn with the glyph of a look-alike
// character (the triangle ▶ for the pointer ►) or with a glyph the font lends
// it from another character; each such choice, and any character left blank,
// is reported on standard error.
//
// The input is uncompressed ("gzip -dc font.psf.gz | psf_to_fnt - out.fnt").
// With --cpp the output is a C++ source file that defines the font as the
// function platform::BuiltInFont8x16() (or the one given with --function).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr int kRows = 16;
constexpr int kGlyphs = 256;
using Glyph = std::vector<std::uint8_t>;  // kRows bytes

// A glyph's table entry lists the character it was drawn for first; the
// characters after it are equivalents or stand-ins that borrow the shape
// (a font short of room may show "║" with the glyph of "│").
struct CharEntry {
  int glyph;
  bool own;  // listed first for its glyph
};

struct PsfFont {
  std::string name;                       // for messages
  std::vector<Glyph> glyphs;              // in the font's own order
  std::map<char32_t, CharEntry> by_char;  // Unicode character -> glyph
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "psf_to_fnt: " << message << "\n";
  std::exit(1);
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (path == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return bytes;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot open " + path);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void AddChar(PsfFont& font, char32_t cp, int glyph, bool own) {
  auto [it, added] = font.by_char.emplace(cp, CharEntry{glyph, own});
  if (!added && own && !it->second.own) it->second = {glyph, own};  // an own glyph beats a stand-in
}

// PSF1: 4-byte header (36h 04h, mode, bytes per glyph); 256 or 512 glyphs;
// the table gives each glyph 16-bit characters up to FFFFh, FFFEh starting
// the character sequences, which a single-byte font cannot use.
void ParsePsf1(const std::vector<std::uint8_t>& b, PsfFont& font) {
  if (b.size() < 4) Fail(font.name + ": truncated header");
  const int mode = b[2];
  const int height = b[3];
  const int count = (mode & 0x01) ? 512 : 256;
  const bool has_table = (mode & 0x06) != 0;
  if (height != kRows)
    Fail(font.name + ": glyphs are " + std::to_string(height) + " rows high, not 16");
  std::size_t at = 4;
  if (b.size() < at + static_cast<std::size_t>(count) * height)
    Fail(font.name + ": truncated glyphs");
  for (int g = 0; g < count; ++g, at += height) font.glyphs.emplace_back(&b[at], &b[at] + height);
  if (!has_table) Fail(font.name + ": no Unicode table");
  for (int g = 0; g < count; ++g) {
    bool in_sequence = false, first = true;
    for (;;) {
      if (at + 2 > b.size()) Fail(font.name + ": truncated Unicode table");
      const char32_t v = b[at] | (b[at + 1] << 8);
      at += 2;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) {
        in_sequence = true;
      } else if (!in_sequence) {
        AddChar(font, v, g, first);
        first = false;
      }
    }
  }
}

// PSF2: 32-byte header (magic 72h B5h 4Ah 86h, version, header size, flags,
// glyph count, bytes per glyph, height, width); the table gives each glyph
// UTF-8 characters up to an FFh byte, FEh starting the character sequences.
void ParsePsf2(const std::vector<std::uint8_t>& b, PsfFont& font) {
  if (b.size() < 32) Fail(font.name + ": truncated header");
  const std::uint32_t header_size = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16),
                      glyph_bytes = Le32(b, 20), height = Le32(b, 24), width = Le32(b, 28);
  if (width != 8 || height != kRows || glyph_bytes != kRows)
    Fail(font.name + ": glyphs are " + std::to_string(width) + "x" + std::to_string(height) +
         ", not 8x16");
  if (count == 0 || count > 65536) Fail(font.name + ": implausible glyph count");
  std::size_t at = header_size;
  if (b.size() < at + count * glyph_bytes) Fail(font.name + ": truncated glyphs");
  for (std::uint32_t g = 0; g < count; ++g, at += glyph_bytes)
    font.glyphs.emplace_back(&b[at], &b[at] + kRows);
  if (!(flags & 1)) Fail(font.name + ": no Unicode table");
  for (std::uint32_t g = 0; g < count; ++g) {
    bool in_sequence = false, first = true;
    for (;;) {
      if (at >= b.size()) Fail(font.name + ": truncated Unicode table");
      const std::uint8_t lead = b[at];
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
      if (extra < 0) Fail(font.name + ": bad UTF-8 in Unicode table");
      if (at + 1 + extra > b.size()) Fail(font.name + ": truncated Unicode table");
      char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
      for (int i = 1; i <= extra; ++i) {
        if ((b[at + i] & 0xC0) != 0x80) Fail(font.name + ": bad UTF-8 in Unicode table");
        cp = (cp << 6) | (b[at + i] & 0x3F);
      }
      at += 1 + extra;
      if (!in_sequence) {
        AddChar(font, cp, static_cast<int>(g), first);
        first = false;
      }
    }
  }
}

PsfFont LoadPsf(const std::string& path) {
  PsfFont font;
  font.name = path == "-" ? "standard input" : path;
  const auto bytes = ReadAll(path);
  if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04)
    ParsePsf1(bytes, font);
  else if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
           bytes[3] == 0x86)
    ParsePsf2(bytes, font);
  else if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B)
    Fail(font.name + ": gzip-compressed; decompress it first (gzip -dc)");
  else
    Fail(font.name + ": not a PSF1 or PSF2 font");
  return font;
}

// Characters that a font may carry under another code point with the same
// shape, tried in order when the code page's own character is missing.
const std::map<char32_t, std::vector<char32_t>>& LookAlikes() {
  static const std::map<char32_t, std::vector<char32_t>> table = {
      {0x00A0, {0x0020}},          // no-break space: space
      {0x00B5, {0x03BC}},          // micro sign: Greek mu
      {0x00DF, {0x03B2}},          // sharp s: Greek beta
      {0x03A9, {0x2126}},          // Omega: ohm sign
      {0x03A3, {0x2211}},          // Sigma: n-ary summation
      {0x03B5, {0x2208}},          // epsilon: element of
      {0x03C6, {0x03D5, 0x2205}},  // phi: phi symbol, empty set
      {0x2219, {0x00B7, 0x2022}},  // bullet operator: middle dot, bullet
      {0x00B7, {0x2219, 0x2022}},  // middle dot: bullet operator, bullet
      {0x25A0, {0x25AA, 0x220E}},  // black square: small black square, end of proof
      {0x25AC, {0x2586, 0x2585}},  // black rectangle: lower blocks
      {0x25BA, {0x25B6, 0x25B8}},  // black right pointer: right triangles
      {0x25C4, {0x25C0, 0x25C2}},  // black left pointer: left triangles
      {0x221F, {0x2514}},          // right angle: box corner up and right
  };
  return table;
}

std::string CharName(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x20) return s;
  if (cp < 0x80)
    s += static_cast<char>(cp);
  else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Looks up one character in four rounds, each through the main font and then
// the fallback fonts: the character with a glyph of its own, a look-alike
// with a glyph of its own, the character on a borrowed glyph, a look-alike on
// a borrowed glyph. `how` tells what was taken unless it was the first find.
std::optional<Glyph> Resolve(const std::vector<PsfFont>& fonts, char32_t cp, std::string& how) {
  std::vector<char32_t> alikes;
  if (auto it = LookAlikes().find(cp); it != LookAlikes().end()) alikes = it->second;
  for (bool own : {true, false}) {
    for (bool alike : {false, true}) {
      for (std::size_t f = 0; f < fonts.size(); ++f) {
        for (char32_t c : alike ? alikes : std::vector<char32_t>{cp}) {
          auto it = fonts[f].by_char.find(c);
          if (it == fonts[f].by_char.end() || it->second.own != own) continue;
          if (f > 0 || c != cp || !own) {
            how = "took " + CharName(c) + " " + Utf8(c) + " of " + fonts[f].name;
            if (!own) {
              // Name the character the glyph was drawn for.
              for (const auto& [other, entry] : fonts[f].by_char)
                if (entry.glyph == it->second.glyph && entry.own)
                  how += " (the glyph of " + CharName(other) + " " + Utf8(other) + ")";
            }
          }
          return fonts[f].glyphs[it->second.glyph];
        }
      }
    }
  }
  return std::nullopt;
}

struct Options {
  std::string input, output;
  std::vector<std::string> fallbacks;
  bool cpp = false;
  std::string function = "platform::BuiltInFont8x16";
  std::string include = "platform/video_bios.h";
  std::vector<std::string> notes;
};

void Usage() {
  std::cerr
      << "usage: psf_to_fnt [options] INPUT.psf OUTPUT\n"
         "  INPUT   uncompressed PSF1/PSF2 8x16 font with a Unicode table, or - for stdin\n"
         "  OUTPUT  4096-byte code page 437 font, or - for stdout\n"
         "options:\n"
         "  --fallback FILE.psf  take characters INPUT lacks from this font (repeatable)\n"
         "  --cpp                write a C++ source file defining the font instead\n"
         "  --function NAME      the function the C++ source defines\n"
         "                       (default platform::BuiltInFont8x16)\n"
         "  --include HEADER     the header that declares it (default platform/video_bios.h)\n"
         "  --note TEXT          a comment line at the top of the C++ source (repeatable)\n";
  std::exit(2);
}

Options ParseArgs(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--fallback")
      o.fallbacks.push_back(value());
    else if (a == "--cpp")
      o.cpp = true;
    else if (a == "--function")
      o.function = value();
    else if (a == "--include")
      o.include = value();
    else if (a == "--note")
      o.notes.push_back(value());
    else if (a == "-h" || a == "--help")
      Usage();
    else if (a.size() > 1 && a[0] == '-')
      Usage();
    else
      positional.push_back(a);
  }
  if (positional.size() != 2) Usage();
  o.input = positional[0];
  o.output = positional[1];
  return o;
}

std::string CppSource(const std::vector<std::uint8_t>& font, const Options& o) {
  std::string ns, name = o.function;
  if (auto colons = name.rfind("::"); colons != std::string::npos) {
    ns = name.substr(0, colons);
    name = name.substr(colons + 2);
  }
  std::ostringstream s;
  for (const auto& note : o.notes) s << "// " << note << "\n";
  s << "// 256 glyphs in code page 437 order, 16 rows each, bit 7 the leftmost pixel.\n"
       "// Generated by tools/psf_to_fnt; regenerate rather than edit.\n"
    << "#include \"" << o.include << "\"\n\n#include <array>\n#include <cstdint>\n\n";
  if (!ns.empty()) s << "namespace " << ns << " {\n\n";
  s << "namespace {\n\n// clang-format off\nconstexpr std::array<std::uint8_t, 256 * 16> kFont = "
       "{{\n";
  for (int c = 0; c < kGlyphs; ++c) {
    s << "   ";
    char hex[8];
    for (int r = 0; r < kRows; ++r) {
      std::snprintf(hex, sizeof hex, " 0x%02X,", font[c * kRows + r]);
      s << hex;
    }
    const char32_t cp = platform::Cp437ToUnicode(static_cast<std::uint8_t>(c));
    std::snprintf(hex, sizeof hex, "%02X", c);
    s << "  // " << hex << " " << CharName(cp);
    // Spaces show nothing, and a backslash would continue the comment.
    if (cp > 0x20 && cp != 0xA0 && cp != '\\') s << " " << Utf8(cp);
    s << "\n";
  }
  s << "}};\n// clang-format on\n\n}  // namespace\n\n"
    << "const std::array<std::uint8_t, 256 * 16>& " << name << "() { return kFont; }\n";
  if (!ns.empty()) s << "\n}  // namespace " << ns << "\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseArgs(argc, argv);
  std::vector<PsfFont> fonts;
  fonts.push_back(LoadPsf(o.input));
  for (const auto& f : o.fallbacks) fonts.push_back(LoadPsf(f));

  std::vector<std::uint8_t> out(kGlyphs * kRows, 0);
  int substituted = 0, blank = 0;
  for (int c = 0; c < kGlyphs; ++c) {
    const char32_t cp = platform::Cp437ToUnicode(static_cast<std::uint8_t>(c));
    if (cp == 0) continue;  // byte 00h is blank on the screen whatever the font says
    std::string how;
    char label[48];
    std::snprintf(label, sizeof label, "byte %02Xh %s ", c, CharName(cp).c_str());
    if (auto glyph = Resolve(fonts, cp, how)) {
      std::copy(glyph->begin(), glyph->end(), out.begin() + c * kRows);
      if (!how.empty()) {
        std::cerr << "psf_to_fnt: " << label << Utf8(cp) << ": no glyph of its own in "
                  << fonts[0].name << ", " << how << "\n";
        ++substituted;
      }
    } else {
      std::cerr << "psf_to_fnt: " << label << Utf8(cp) << ": in no font, left blank\n";
      ++blank;
    }
  }
  std::cerr << "psf_to_fnt: " << fonts[0].name << ": " << fonts[0].glyphs.size() << " glyphs, "
            << (kGlyphs - 1 - substituted - blank) << " of 255 characters found, " << substituted
            << " substituted, " << blank << " left blank\n";

  std::string bytes = o.cpp ? CppSource(out, o) : std::string(out.begin(), out.end());
  if (o.output == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) Fail("cannot write standard output");
  } else {
    std::ofstream file(o.output, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) Fail("cannot write " + o.output);
  }
  return 0;
}
