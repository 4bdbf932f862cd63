// SPDX-License-Identifier: GPL-3.0-or-later
// Console fonts to the magazine's font: Debian's PSF fonts, PSF files made
// here (gzip or not), BDF, and what is refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/cp437.h"
#include "platform/video_bios.h"
#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/formats/font.h"

namespace magtool {
namespace {

const fs::path kConsoleFonts = "/usr/share/consolefonts";

Bytes Builtin() {
  const auto& f = platform::BuiltInFont8x16();
  return Bytes(f.begin(), f.end());
}

TEST(Font, DebianConsoleFontsGiveTheFontsOfThisProject) {
  // The VGA's built-in font and the sample issue's were made from these.
  struct Case {
    const char* main;
    const char* fallback;
    Bytes expected;
  };
  const Case cases[] = {
      {"FullGreek-VGA16.psf.gz", "Uni2-VGA16.psf.gz", Builtin()},
      {"FullGreek-Terminus16.psf.gz", "Uni3-Terminus16.psf.gz",
       ReadFile(testing::kSampleIssue / "res2" / "fe_8x16.fnt")},
  };
  for (const Case& c : cases) {
    if (!fs::exists(kConsoleFonts / c.main))
      GTEST_SKIP() << "console-setup-linux's fonts are not installed";
    const FontConversion out =
        ConvertToCodePage437({ParseConsoleFont(ReadFile(kConsoleFonts / c.main), c.main),
                              ParseConsoleFont(ReadFile(kConsoleFonts / c.fallback), c.fallback)});
    EXPECT_EQ(out.font, c.expected) << c.main;
    EXPECT_EQ(out.blank, 0) << c.main;
  }
}

// A PSF2 font of the built-in glyphs in the order `order` (a glyph number for
// each byte), each with its Unicode character in the table.
Bytes Psf2(const std::vector<int>& order) {
  auto le32 = [](Bytes& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  Bytes b{0x72, 0xB5, 0x4A, 0x86};
  le32(b, 0), le32(b, 32), le32(b, 1), le32(b, 256), le32(b, 16), le32(b, 16), le32(b, 8);
  const Bytes font = Builtin();
  std::vector<int> byte_of_glyph(256);
  for (int c = 0; c < 256; ++c) byte_of_glyph[order[c]] = c;
  for (int g = 0; g < 256; ++g)
    b.insert(b.end(), font.begin() + byte_of_glyph[g] * 16,
             font.begin() + byte_of_glyph[g] * 16 + 16);
  for (int g = 0; g < 256; ++g) {
    const std::string utf8 =
        Utf8(platform::Cp437ToUnicode(static_cast<std::uint8_t>(byte_of_glyph[g])));
    b.insert(b.end(), utf8.begin(), utf8.end());
    b.push_back(0xFF);
  }
  return b;
}

Bytes Gzip(const Bytes& in) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(in.size() + 1024);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(Font, APsfFontIsMappedByItsUnicodeTable) {
  // Glyphs stored back to front: only the table puts them in place.
  std::vector<int> reversed(256);
  for (int c = 0; c < 256; ++c) reversed[c] = 255 - c;
  Bytes expected = Builtin();
  std::fill_n(expected.begin(), 16, 0);  // byte 00h is always blank
  for (const Bytes& file : {Psf2(reversed), Gzip(Psf2(reversed))}) {
    const FontConversion out = ConvertToCodePage437({ParseConsoleFont(file, "test.psf")});
    EXPECT_EQ(out.font, expected);
    EXPECT_EQ(out.found, 255);
  }
}

TEST(Font, MissingCharactersComeFromFallbacksOrAreReported) {
  // A PSF1 font with two glyphs: "A" and a box; the box also stands in for
  // "B" (a borrowed glyph, listed second).
  Bytes psf1{0x36, 0x04, 0x02, 16};
  Bytes a(16, 0), box(16, 0xFF);
  a[4] = 0x18;
  psf1.insert(psf1.end(), a.begin(), a.end());
  psf1.insert(psf1.end(), box.begin(), box.end());
  for (int g = 2; g < 256; ++g) psf1.insert(psf1.end(), 16, 0);
  auto u16 = [&](std::uint16_t v) { psf1.push_back(v & 0xFF), psf1.push_back(v >> 8); };
  u16('A'), u16(0xFFFF);
  u16(0x2588), u16('B'), u16(0xFFFF);
  for (int g = 2; g < 256; ++g) u16(0xFFFF);
  const FontConversion out = ConvertToCodePage437({ParseConsoleFont(psf1, "small.psf")});
  EXPECT_EQ(Bytes(out.font.begin() + 'A' * 16, out.font.begin() + 'A' * 16 + 16), a);
  EXPECT_EQ(Bytes(out.font.begin() + 0xDB * 16, out.font.begin() + 0xDB * 16 + 16), box);
  EXPECT_EQ(Bytes(out.font.begin() + 'B' * 16, out.font.begin() + 'B' * 16 + 16), box);
  EXPECT_EQ(out.found, 2);
  EXPECT_EQ(out.substituted, 1);
  EXPECT_EQ(out.blank, 252);
  EXPECT_EQ(out.notes.size(), 253u);
}

TEST(Font, AMagazineFontCanBeTheFallback) {
  // A PSF1 font with "A" alone, completed from the built-in 4096-byte font.
  Bytes psf1{0x36, 0x04, 0x02, 16};
  Bytes a(16, 0);
  a[4] = 0x18;
  psf1.insert(psf1.end(), a.begin(), a.end());
  for (int g = 1; g < 256; ++g) psf1.insert(psf1.end(), 16, 0);
  auto u16 = [&](std::uint16_t v) { psf1.push_back(v & 0xFF), psf1.push_back(v >> 8); };
  u16('A'), u16(0xFFFF);
  for (int g = 1; g < 256; ++g) u16(0xFFFF);
  const Bytes builtin = Builtin();
  const FontConversion out = ConvertToCodePage437(
      {ParseConsoleFont(psf1, "small.psf"), ParseFallbackFont(builtin, "fe_8x16.fnt")});
  Bytes expected = builtin;
  std::fill_n(expected.begin(), 16, 0);  // byte 00h is always blank
  std::copy(a.begin(), a.end(), expected.begin() + 'A' * 16);
  EXPECT_EQ(out.font, expected);
  EXPECT_EQ(out.found, 1);  // from the first font; the rest from the fallback
  EXPECT_EQ(out.substituted, 254);
  EXPECT_EQ(out.blank, 0);
}

TEST(Font, BdfGlyphsSitOnTheBaseline) {
  const std::string bdf =
      "STARTFONT 2.1\nFONT test\nSIZE 16 75 75\nFONTBOUNDINGBOX 8 16 0 -4\n"
      "STARTPROPERTIES 4\nFONT_ASCENT 12\nFONT_DESCENT 4\nCHARSET_REGISTRY \"ISO10646\"\n"
      "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 2\n"
      "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 5 3 1 "
      "0\nBITMAP\n20\n50\nF8\nENDCHAR\n"
      "STARTCHAR ntilde\nENCODING 241\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 2 0 "
      "-2\nBITMAP\nFF\n81\nENDCHAR\n"
      "ENDFONT\n";
  const FontConversion out =
      ConvertToCodePage437({ParseConsoleFont(Bytes(bdf.begin(), bdf.end()), "t.bdf")});
  // "A": three rows ending on the baseline (row 11), one pixel in from the left.
  EXPECT_EQ(out.font['A' * 16 + 9], 0x10);
  EXPECT_EQ(out.font['A' * 16 + 10], 0x28);
  EXPECT_EQ(out.font['A' * 16 + 11], 0x7C);
  // "ñ" (byte A4h) below the baseline: rows 12 and 13.
  EXPECT_EQ(out.font[0xA4 * 16 + 12], 0xFF);
  EXPECT_EQ(out.font[0xA4 * 16 + 13], 0x81);
  EXPECT_EQ(out.found, 2);
}

TEST(Font, WhatCannotBeAMagazineFontIsRefused) {
  Bytes psf2 = Psf2([] {
    std::vector<int> identity(256);
    for (int c = 0; c < 256; ++c) identity[c] = c;
    return identity;
  }());
  Bytes tall = psf2;
  tall[24] = 14;  // 14 rows high
  Bytes no_table = psf2;
  no_table[12] = 0;
  const std::string wrong_set =
      "STARTFONT 2.1\nFONT_ASCENT 12\nFONT_DESCENT 4\nCHARSET_REGISTRY \"KOI8\"\n"
      "CHARSET_ENCODING \"R\"\nSTARTCHAR a\nENCODING 65\nENDCHAR\n";
  for (const Bytes& bad : {tall, no_table, Bytes(4096, 0),
                           Bytes(wrong_set.begin(), wrong_set.end()), Bytes{1, 2, 3}}) {
    EXPECT_THROW(ParseConsoleFont(bad, "bad"), Error);
  }
}

// gzip data of `size` zero bytes.
Bytes GzippedZeros(std::size_t size) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
  const Bytes zeros(size, 0);
  Bytes out(deflateBound(&z, static_cast<uLong>(size)));
  z.next_in = const_cast<Bytef*>(zeros.data());
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(Font, GzipDataIsRefusedWithWhatIsWrongWithIt) {
  Bytes cut = GzippedZeros(4096);
  cut.resize(cut.size() / 2);
  struct Case {
    Bytes data;
    std::string message;
  };
  const Case cases[] = {
      {GzippedZeros((64u << 20) + 1),
       "big.psf.gz: unpacks to more than 64 MB, the most a font may unpack to"},
      {cut, "cut.psf.gz: damaged gzip data"},
  };
  for (const Case& c : cases) {
    const std::string name = c.message.substr(0, c.message.find(':'));
    try {
      ParseConsoleFont(c.data, name);
      ADD_FAILURE() << name << " was taken";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(Font, ASpecimenShowsEveryGlyph) {
  Bytes font(4096, 0);
  font[0x41 * 16 + 5] = 0xFF;  // "A": one line across
  const host::render::Image picture = FontSpecimen(font, "t");
  ASSERT_EQ(picture.width, 720);
  // "A" is glyph 41h: row 4 + 4 of the table, column 9 + 3 * 1 of the screen.
  const int x = (9 + 3 - 1) * 9, y = (4 + 4 - 1) * 16 + 5;
  for (int dx = 0; dx < 8; ++dx) EXPECT_EQ(picture.pixels[y * 720 + x + dx], 0xFFFFFFu);
  EXPECT_EQ(picture.pixels[(y + 1) * 720 + x], 0x000000u);
}

}  // namespace
}  // namespace magtool
