// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/formats/font.h"

#include <zlib.h>

#include <cstdio>
#include <optional>
#include <sstream>

#include "platform/cp437.h"
#include "tools/magtool/formats/screen.h"

namespace magtool {

namespace {

using Glyph = ConsoleFont::Glyph;

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void AddChar(ConsoleFont& font, char32_t cp, int glyph, bool own) {
  auto [it, added] = font.by_char.emplace(cp, ConsoleFont::CharEntry{glyph, own});
  if (!added && own && !it->second.own) it->second = {glyph, own};  // an own glyph beats a stand-in
}

// No console font comes near it; a file that does is not a font.
constexpr std::size_t kMostGunzippedBytes = 64u << 20;

Bytes Gunzip(const Bytes& in, const std::string& name) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw Error(name + ": cannot decompress");
  Bytes out;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  int status = Z_OK;
  while (status == Z_OK) {
    std::uint8_t chunk[16384];
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    if (out.size() > kMostGunzippedBytes) {
      inflateEnd(&z);
      throw Error(name + ": unpacks to more than 64 MB, the most a font may unpack to");
    }
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) throw Error(name + ": damaged gzip data");
  return out;
}

// PSF1: 4-byte header (36h 04h, mode, bytes per glyph); 256 or 512 glyphs;
// the table gives each glyph 16-bit characters up to FFFFh, FFFEh starting
// the character sequences, which a single-byte font cannot use.
void ParsePsf1(const Bytes& b, ConsoleFont& font) {
  if (b.size() < 4) throw Error(font.name + ": truncated header");
  const int mode = b[2];
  const int height = b[3];
  const int count = (mode & 0x01) ? 512 : 256;
  const bool has_table = (mode & 0x06) != 0;
  if (height != kGlyphRows)
    throw Error(font.name + ": glyphs are " + std::to_string(height) + " rows high, not 16");
  std::size_t at = 4;
  if (b.size() < at + static_cast<std::size_t>(count) * height)
    throw Error(font.name + ": truncated glyphs");
  for (int g = 0; g < count; ++g, at += height) font.glyphs.emplace_back(&b[at], &b[at] + height);
  if (!has_table) throw Error(font.name + ": no Unicode table");
  for (int g = 0; g < count; ++g) {
    bool in_sequence = false, first = true;
    for (;;) {
      if (at + 2 > b.size()) throw Error(font.name + ": truncated Unicode table");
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
void ParsePsf2(const Bytes& b, ConsoleFont& font) {
  if (b.size() < 32) throw Error(font.name + ": truncated header");
  const std::uint32_t header_size = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16),
                      glyph_bytes = Le32(b, 20), height = Le32(b, 24), width = Le32(b, 28);
  if (width != 8 || height != kGlyphRows || glyph_bytes != kGlyphRows)
    throw Error(font.name + ": glyphs are " + std::to_string(width) + "x" + std::to_string(height) +
                ", not 8x16");
  if (count == 0 || count > 65536) throw Error(font.name + ": implausible glyph count");
  std::size_t at = header_size;
  if (b.size() < at + std::size_t{count} * glyph_bytes)
    throw Error(font.name + ": truncated glyphs");
  for (std::uint32_t g = 0; g < count; ++g, at += glyph_bytes)
    font.glyphs.emplace_back(&b[at], &b[at] + kGlyphRows);
  if (!(flags & 1)) throw Error(font.name + ": no Unicode table");
  for (std::uint32_t g = 0; g < count; ++g) {
    bool in_sequence = false, first = true;
    for (;;) {
      if (at >= b.size()) throw Error(font.name + ": truncated Unicode table");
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
      const int extra = lead < 0x80    ? 0
                        : lead >= 0xF0 ? 3
                        : lead >= 0xE0 ? 2
                        : lead >= 0xC0 ? 1
                                       : -1;
      if (extra < 0) throw Error(font.name + ": bad UTF-8 in Unicode table");
      if (at + 1 + extra > b.size()) throw Error(font.name + ": truncated Unicode table");
      char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
      for (int i = 1; i <= extra; ++i) {
        if ((b[at + i] & 0xC0) != 0x80) throw Error(font.name + ": bad UTF-8 in Unicode table");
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

// A BDF file's lines, counted for the messages.
class BdfLines {
 public:
  BdfLines(const Bytes& b, const std::string& font_name)
      : in_(std::string(b.begin(), b.end())), font_name_(font_name) {}
  bool Next(std::string& line) {
    if (!std::getline(in_, line)) return false;
    ++line_no_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw Error(font_name_ + ":" + std::to_string(line_no_) + ": " + what);
  }

 private:
  std::istringstream in_;
  const std::string& font_name_;
  int line_no_ = 0;
};

enum class BdfSet { kUnknown, kUnicode, kCp437 };

// The characters a font's CHARSET_REGISTRY and CHARSET_ENCODING name.
BdfSet BdfCharacterSet(const std::string& registry, const std::string& encoding,
                       const BdfLines& lines) {
  const std::string r = Lower(registry), e = Lower(encoding);
  if (r == "iso10646" || (r == "iso8859" && e == "1")) return BdfSet::kUnicode;
  if ((r == "ibm" && e == "437") || r == "cp437" || r == "ibm437") return BdfSet::kCp437;
  lines.Fail("characters in \"" + registry + "-" + encoding +
             "\": only ISO10646, ISO8859-1 and IBM-437 fonts can be mapped");
}

struct BdfGlyph {
  long code = -1;  // ENCODING, or its alternative; -1: none
  Glyph glyph = Glyph(kGlyphRows, 0);
};

// The lines after STARTCHAR up to ENDCHAR: the code and the glyph, placed by
// its BBX against the baseline `ascent` rows down.
BdfGlyph ReadBdfGlyph(BdfLines& lines, int ascent) {
  BdfGlyph out;
  int w = 0, h = 0, xo = 0, yo = 0;
  bool in_bitmap = false;
  int row = 0;
  std::string line;
  while (lines.Next(line)) {
    std::istringstream cw(line);
    std::string k;
    cw >> k;
    if (k == "ENDCHAR") break;
    if (k == "ENCODING") {
      cw >> out.code;
      long alternative = -1;
      if (out.code < 0 && (cw >> alternative)) out.code = alternative;
    } else if (k == "BBX") {
      cw >> w >> h >> xo >> yo;
      if (w + xo > 8 || xo < 0) lines.Fail("a glyph wider than 8 pixels");
    } else if (k == "BITMAP") {
      in_bitmap = true;
    } else if (in_bitmap) {
      const unsigned long bits = std::stoul(k, nullptr, 16);
      const int digits = static_cast<int>(k.size());
      const unsigned row_bits =
          static_cast<unsigned>(bits >> (digits * 4 - 8 > 0 ? digits * 4 - 8 : 0)) & 0xFF;
      const int y = ascent - (yo + h) + row;
      if (y >= 0 && y < kGlyphRows) out.glyph[y] |= static_cast<std::uint8_t>(row_bits >> xo);
      ++row;
    }
  }
  return out;
}

std::string Unquote(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// BDF: an 8x16 cell (FONT_ASCENT + FONT_DESCENT = 16), glyphs placed by their
// BBX against the baseline; characters in Unicode (ISO10646), Latin-1
// (ISO8859-1) or code page 437 (IBM-437 or CP437).
void ParseBdf(const Bytes& b, ConsoleFont& font) {
  BdfLines lines(b, font.name);
  std::string line;
  int ascent = -1, descent = -1;
  std::string registry, encoding;
  BdfSet set = BdfSet::kUnknown;
  bool started = false;
  while (lines.Next(line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "STARTFONT")
      started = true;
    else if (key == "FONT_ASCENT")
      words >> ascent;
    else if (key == "FONT_DESCENT")
      words >> descent;
    else if (key == "CHARSET_REGISTRY") {
      std::string v;
      std::getline(words >> std::ws, v);
      registry = Unquote(v);
    } else if (key == "CHARSET_ENCODING") {
      std::string v;
      std::getline(words >> std::ws, v);
      encoding = Unquote(v);
    } else if (key == "STARTCHAR") {
      if (!started) lines.Fail("not a BDF font");
      if (ascent < 0 || descent < 0)
        lines.Fail("FONT_ASCENT and FONT_DESCENT must come before the glyphs");
      if (ascent + descent != kGlyphRows)
        lines.Fail("glyphs are " + std::to_string(ascent + descent) + " rows high, not 16");
      if (set == BdfSet::kUnknown) set = BdfCharacterSet(registry, encoding, lines);
      const BdfGlyph glyph = ReadBdfGlyph(lines, ascent);
      if (glyph.code < 0) continue;
      char32_t cp = static_cast<char32_t>(glyph.code);
      if (set == BdfSet::kCp437) {
        if (glyph.code > 255) continue;
        cp = platform::Cp437ToUnicode(static_cast<std::uint8_t>(glyph.code));
      }
      font.glyphs.push_back(glyph.glyph);
      AddChar(font, cp, static_cast<int>(font.glyphs.size()) - 1, true);
    }
  }
  if (!started) throw Error(font.name + ": not a BDF font");
  if (font.glyphs.empty()) throw Error(font.name + ": no glyphs");
}

// Characters that a font may carry under another code point with the same
// shape, tried in order when the code page's own character is missing.
const std::map<char32_t, std::vector<char32_t>>& LookAlikes() {
  static const std::map<char32_t, std::vector<char32_t>> kTable = {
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
  return kTable;
}

std::string Printable(char32_t cp) {
  return cp < 0x20 ? std::string() : Utf8(cp);
}

// Looks up one character in four rounds, each through the main font and then
// the fallback fonts: the character with a glyph of its own, a look-alike
// with a glyph of its own, the character on a borrowed glyph, a look-alike on
// a borrowed glyph. `how` tells what was taken unless it was the first find.
std::optional<Glyph> Resolve(const std::vector<ConsoleFont>& fonts, char32_t cp, std::string& how) {
  std::vector<char32_t> alikes;
  if (auto it = LookAlikes().find(cp); it != LookAlikes().end()) alikes = it->second;
  for (bool own : {true, false}) {
    for (bool alike : {false, true}) {
      for (std::size_t f = 0; f < fonts.size(); ++f) {
        for (char32_t c : alike ? alikes : std::vector<char32_t>{cp}) {
          auto it = fonts[f].by_char.find(c);
          if (it == fonts[f].by_char.end() || it->second.own != own) continue;
          if (f > 0 || c != cp || !own) {
            how = "took " + CodePointName(c) + " " + Printable(c) + " of " + fonts[f].name;
            if (!own) {
              for (const auto& [other, entry] : fonts[f].by_char)
                if (entry.glyph == it->second.glyph && entry.own)
                  how += " (the glyph of " + CodePointName(other) + " " + Printable(other) + ")";
            }
          }
          return fonts[f].glyphs[it->second.glyph];
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

ConsoleFont ParseConsoleFont(const Bytes& input, const std::string& name) {
  ConsoleFont font;
  font.name = name;
  const Bytes bytes =
      input.size() >= 2 && input[0] == 0x1F && input[1] == 0x8B ? Gunzip(input, name) : input;
  if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    ParsePsf1(bytes, font);
  } else if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
             bytes[3] == 0x86) {
    ParsePsf2(bytes, font);
  } else if (std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())
                 .starts_with("STARTFONT")) {
    ParseBdf(bytes, font);
  } else if (bytes.size() == kFontFileBytes) {
    throw Error(name + ": already a 4096-byte font file (no Unicode table to map it by)");
  } else {
    throw Error(name + ": not a PSF1, PSF2 or BDF font");
  }
  return font;
}

ConsoleFont ParseFallbackFont(const Bytes& bytes, const std::string& name) {
  const bool gzip = bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
  if (bytes.size() != kFontFileBytes || gzip) return ParseConsoleFont(bytes, name);
  try {
    return ParseConsoleFont(bytes, name);  // a PSF or BDF that happens to be 4096 bytes
  } catch (const Error&) {
  }
  // A magazine font: glyph c is the code page's character c (byte 00h has
  // none).
  ConsoleFont font;
  font.name = name;
  for (int c = 0; c < kFontGlyphs; ++c) {
    font.glyphs.emplace_back(bytes.begin() + c * kGlyphRows, bytes.begin() + (c + 1) * kGlyphRows);
    const char32_t cp = platform::Cp437ToUnicode(static_cast<std::uint8_t>(c));
    if (cp != 0) font.by_char[cp] = {c, true};
  }
  return font;
}

FontConversion ConvertToCodePage437(const std::vector<ConsoleFont>& fonts) {
  FontConversion out;
  out.font.assign(kFontFileBytes, 0);
  for (int c = 0; c < kFontGlyphs; ++c) {
    const char32_t cp = platform::Cp437ToUnicode(static_cast<std::uint8_t>(c));
    if (cp == 0) continue;  // byte 00h is blank on the screen whatever the font says
    std::string how;
    const std::string label = "byte " + Hex2(c) + "h " + CodePointName(cp) + " " + Printable(cp);
    if (auto glyph = Resolve(fonts, cp, how)) {
      std::copy(glyph->begin(), glyph->end(), out.font.begin() + c * kGlyphRows);
      if (!how.empty()) {
        out.notes.push_back(label + ": no glyph of its own in " + fonts[0].name + ", " + how);
        ++out.substituted;
      } else {
        ++out.found;
      }
    } else {
      out.notes.push_back(label + ": in no font, left blank");
      ++out.blank;
    }
  }
  return out;
}

std::string FontAsCppSource(const Bytes& font, const std::string& function,
                            const std::string& include, const std::vector<std::string>& notes) {
  std::string ns, name = function;
  if (auto colons = name.rfind("::"); colons != std::string::npos) {
    ns = name.substr(0, colons);
    name = name.substr(colons + 2);
  }
  std::ostringstream s;
  for (const auto& note : notes) s << "// " << note << "\n";
  s << "// 256 glyphs in code page 437 order, 16 rows each, bit 7 the leftmost pixel.\n"
       "// Generated by magtool font; regenerate rather than edit.\n"
    << "#include \"" << include << "\"\n\n#include <array>\n#include <cstdint>\n\n";
  if (!ns.empty()) s << "namespace " << ns << " {\n\n";
  s << "namespace {\n\n// clang-format off\nconstexpr std::array<std::uint8_t, 256 * 16> kFont = "
       "{{\n";
  for (int c = 0; c < kFontGlyphs; ++c) {
    s << "   ";
    char hex[8];
    for (int r = 0; r < kGlyphRows; ++r) {
      std::snprintf(hex, sizeof hex, " 0x%02X,", font[c * kGlyphRows + r]);
      s << hex;
    }
    const char32_t cp = platform::Cp437ToUnicode(static_cast<std::uint8_t>(c));
    s << "  // " << Hex2(c) << " " << CodePointName(cp);
    // Spaces show nothing, and a backslash would continue the comment.
    if (cp > 0x20 && cp != 0xA0 && cp != '\\') s << " " << Utf8(cp);
    s << "\n";
  }
  s << "}};\n// clang-format on\n\n}  // namespace\n\n"
    << "const std::array<std::uint8_t, 256 * 16>& " << name << "() {\n  return kFont;\n}\n";
  if (!ns.empty()) s << "\n}  // namespace " << ns << "\n";
  return s.str();
}

host::render::Image FontSpecimen(const Bytes& font, const std::string& title) {
  ScreenImage s = BlankScreen(0x07);
  auto put = [&s](int col, int row, std::uint8_t ch, std::uint8_t attr) {
    const int at = ((row - 1) * 80 + (col - 1)) * 2;
    s[at] = ch;
    s[at + 1] = attr;
  };
  auto write = [&](int col, int row, std::string_view utf8, std::uint8_t attr) {
    std::u32string text;
    DecodeUtf8(utf8, text);
    for (char32_t c : text) {
      const int byte = platform::UnicodeToCp437(c);
      put(col++, row, static_cast<std::uint8_t>(byte < 0 ? '?' : byte), attr);
    }
  };
  for (int col = 1; col <= 80; ++col) put(col, 1, ' ', 0x1F);
  std::string heading = title;
  if (heading.size() > 60) heading = "..." + heading.substr(heading.size() - 57);
  write(2, 1, heading, 0x1E);
  write(66, 1, std::to_string(font.size()) + " bytes", 0x1F);
  const char* hex = "0123456789ABCDEF";
  for (int l = 0; l < 16; ++l) put(9 + 3 * l, 3, static_cast<std::uint8_t>(hex[l]), 0x03);
  for (int h = 0; h < 16; ++h) {
    put(4, 4 + h, static_cast<std::uint8_t>(hex[h]), 0x03);
    put(5, 4 + h, 'x', 0x03);
    for (int l = 0; l < 16; ++l) put(9 + 3 * l, 4 + h, static_cast<std::uint8_t>(h * 16 + l), 0x0F);
  }
  // The box-drawing characters joined, as the 9th dot column shows them.
  write(59, 4, "┌──┬──┐ ╔══╦══╗", 0x0B);
  write(59, 5, "│  │  │ ║  ║  ║", 0x0B);
  write(59, 6, "├──┼──┤ ╠══╬══╣", 0x0B);
  write(59, 7, "└──┴──┘ ╚══╩══╝", 0x0B);
  write(59, 9, "░░▒▒▓▓██▀▀▄▄▌▐", 0x0E);
  write(59, 11, "«¡Hola!» ¿Qué?", 0x0F);
  write(59, 12, "Año, niño, Ñandú", 0x0F);
  write(59, 13, "pingüino, café", 0x0F);
  write(59, 15, "α ß Γ π Σ σ µ τ", 0x0D);
  write(59, 16, "± ≥ ≤ ÷ ≈ ° √ ²", 0x0D);
  write(2, 22, "El veloz murciélago hindú comía feliz cardillo y kiwi; la cigüeña tocaba el", 0x07);
  write(2, 23, "saxofón detrás del palenque de paja. 0123456789 (){}[]<>#$%&@*+-=/\\|~^_", 0x07);
  write(2, 25, "KORMALINTA", 0x0E);
  return RenderScreenFile(Bytes(s.begin(), s.end()), font);
}

}  // namespace magtool
