// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/render/picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host::render {
namespace {

// Keeps the pixel buffer when the size is unchanged; every pixel is written
// by the caller, so nothing is cleared.
template <typename Pixel>
Pixel* Reshape(Picture<Pixel>& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  return out.pixels.data();
}

// For each glyph row byte, eight all-ones/all-zeros pixels, one per dot
// (bit 7 is the leftmost): a row becomes bg ^ ((fg ^ bg) & mask), which the
// compiler turns into a few vector operations.
template <typename Pixel>
struct RowMasks {
  Pixel words[256][8];
};

template <typename Pixel>
constexpr RowMasks<Pixel> MakeRowMasks() {
  RowMasks<Pixel> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int i = 0; i < 8; ++i) {
      masks.words[bits][i] = (bits >> (7 - i)) & 1 ? static_cast<Pixel>(~Pixel{0}) : Pixel{0};
    }
  }
  return masks;
}

template <typename Pixel>
constexpr RowMasks<Pixel> kRowMasks = MakeRowMasks<Pixel>();

template <typename Pixel>
inline void PutGlyphRow(Pixel* p, unsigned bits, Pixel fg, Pixel bg) {
  const Pixel diff = fg ^ bg;
  const Pixel* mask = kRowMasks<Pixel>.words[bits];
  for (int i = 0; i < 8; ++i) p[i] = static_cast<Pixel>(bg ^ (diff & mask[i]));
}

// Register numbers: the eight bytes of a row as one word.
template <>
inline void PutGlyphRow(std::uint8_t* p, unsigned bits, std::uint8_t fg, std::uint8_t bg) {
  constexpr std::uint64_t kEachByte = 0x0101010101010101u;
  std::uint64_t mask;
  std::memcpy(&mask, kRowMasks<std::uint8_t>.words[bits], 8);
  const std::uint64_t row = (bg * kEachByte) ^ (((fg ^ bg) * kEachByte) & mask);
  std::memcpy(p, &row, 8);
}

// Each DAC register as itself: the colour table of an IndexedImage.
constexpr std::array<std::uint8_t, 256> MakeDacNumbers() {
  std::array<std::uint8_t, 256> numbers{};
  for (int i = 0; i < 256; ++i) numbers[i] = static_cast<std::uint8_t>(i);
  return numbers;
}

constexpr std::array<std::uint8_t, 256> kDacNumbers = MakeDacNumbers();

// The one renderer of both modes: every pixel is the entry of `colours` for
// the DAC register the VGA would send it through (the DAC's colours for an
// Image, the register numbers for an IndexedImage).
template <typename Pixel>
void DrawText(const platform::VgaState& vga, const std::array<Pixel, 256>& colours,
              const RenderOptions& options, Picture<Pixel>& out) {
  using platform::kTextColumns;
  using platform::kTextRows;
  const int dots = options.dots == 8 ? 8 : 9;
  const int width = kTextColumns * dots;
  Pixel* const pixels = Reshape(out, width, kTextRows * kCellHeight);

  std::array<Pixel, 16> colour;
  for (int i = 0; i < 16; ++i) colour[i] = colours[vga.attribute_palette[i] & 0x3F];

  const std::uint8_t* cell = vga.text.data();
  for (int row = 0; row < kTextRows; ++row) {
    Pixel* cell_origin = pixels + static_cast<std::size_t>(row) * kCellHeight * width;
    for (int col = 0; col < kTextColumns; ++col, cell += 2, cell_origin += dots) {
      const std::uint8_t ch = cell[0];
      const std::uint8_t attr = cell[1];
      const Pixel bg = colour[(attr >> 4) & 0x07];
      const Pixel fg = (attr & 0x80) && !options.blink_on ? bg : colour[attr & 0x0F];
      const std::uint8_t* glyph = vga.font.data() + ch * platform::kGlyphSlotBytes;
      Pixel* p = cell_origin;
      if (dots == 8) {
        for (int line = 0; line < kCellHeight; ++line, p += width)
          PutGlyphRow(p, glyph[line], fg, bg);
      } else {
        // The 9th column continues the 8th for the line-drawing characters
        // C0h..DFh, and is background for all others.
        // Worked out without a branch on the bit, which would be a
        // misprediction on every other line.
        const unsigned ninth_diff =
            (ch >= 0xC0 && ch <= 0xDF) ? static_cast<unsigned>(fg ^ bg) : 0u;
        for (int line = 0; line < kCellHeight; ++line, p += width) {
          const unsigned bits = glyph[line];
          PutGlyphRow(p, bits, fg, bg);
          p[8] = static_cast<Pixel>(bg ^ (ninth_diff & (0u - (bits & 1u))));
        }
      }
    }
  }

  if (!options.cursor_visible_phase) return;
  if (vga.cursor_row >= kTextRows || vga.cursor_col >= kTextColumns) return;
  const CursorLines lines = MapCursorShape(vga.cursor_start, vga.cursor_end);
  if (lines.empty()) return;
  // The cursor covers the whole cell width in the cell's foreground colour,
  // whatever the blink phase of the character.
  const std::uint8_t attr = vga.text[(vga.cursor_row * kTextColumns + vga.cursor_col) * 2 + 1];
  const Pixel fg = colour[attr & 0x0F];
  Pixel* p = pixels + static_cast<std::size_t>(vga.cursor_row * kCellHeight + lines.first) * width +
             vga.cursor_col * dots;
  for (int line = lines.first; line <= lines.last; ++line, p += width) std::fill_n(p, dots, fg);
}

template <typename Pixel>
void DrawGraphics(const platform::VgaState& vga, const std::array<Pixel, 256>& colours,
                  Picture<Pixel>& out) {
  Pixel* p = Reshape(out, platform::kGraphicsWidth, platform::kGraphicsHeight);
  const Pixel* table = colours.data();
  const std::uint8_t* src = vga.graphics.data();
  static_assert(platform::kGraphicsPixels % 8 == 0);
  if constexpr (std::endian::native == std::endian::little) {
    // Eight indices per load, written out: the loop is bound by the table
    // look-ups alone (about one pixel a cycle).
    for (int i = 0; i < platform::kGraphicsPixels; i += 8, src += 8, p += 8) {
      std::uint64_t v;
      std::memcpy(&v, src, 8);
      p[0] = table[v & 0xFF];
      p[1] = table[(v >> 8) & 0xFF];
      p[2] = table[(v >> 16) & 0xFF];
      p[3] = table[(v >> 24) & 0xFF];
      p[4] = table[(v >> 32) & 0xFF];
      p[5] = table[(v >> 40) & 0xFF];
      p[6] = table[(v >> 48) & 0xFF];
      p[7] = table[v >> 56];
    }
  } else {
    for (int i = 0; i < platform::kGraphicsPixels; ++i) p[i] = table[src[i]];
  }
}

template <typename Pixel>
void DrawFrame(const platform::VgaState& vga, const std::array<Pixel, 256>& colours,
               const RenderOptions& options, Picture<Pixel>& out) {
  if (vga.mode == platform::kModeGraphics) {
    DrawGraphics(vga, colours, out);
  } else {
    DrawText(vga, colours, options, out);
  }
}

}  // namespace

bool DacTable::Update(const std::array<platform::DacColour, 256>& dac) {
  if (built_ && dac == source_) return false;
  source_ = dac;
  for (int i = 0; i < 256; ++i) rgb_[i] = DacColourToRgb(dac[i]);
  built_ = true;
  return true;
}

bool TextBlinks(const platform::VgaState& vga, const DacTable& dac) {
  for (int i = 0; i < platform::kTextMemoryBytes; i += 2) {
    const std::uint8_t attr = vga.text[i + 1];
    if (!(attr & 0x80)) continue;
    const std::uint32_t fg = dac[vga.attribute_palette[attr & 0x0F] & 0x3F];
    const std::uint32_t bg = dac[vga.attribute_palette[(attr >> 4) & 0x07] & 0x3F];
    if (fg == bg) continue;
    const std::uint8_t* glyph = vga.font.data() + vga.text[i] * platform::kGlyphSlotBytes;
    if (std::any_of(glyph, glyph + platform::kGlyphRows,
                    [](std::uint8_t row) { return row != 0; })) {
      return true;
    }
  }
  return false;
}

bool CursorShows(const platform::VgaState& vga) {
  return vga.cursor_row < platform::kTextRows && vga.cursor_col < platform::kTextColumns &&
         !MapCursorShape(vga.cursor_start, vga.cursor_end).empty();
}

CursorLines MapCursorShape(std::uint8_t start_value, std::uint8_t end_value) {
  if (start_value & 0x20) return {};
  const int start = start_value & 0x1F;
  const int end = end_value & 0x1F;
  if (start > end) return {};
  if (start > 7 || end > 7) {
    if (start >= kCellHeight) return {};
    return {start, std::min(end, kCellHeight - 1)};
  }
  if (end <= 3) return {start, end};
  if (end - start <= 1) return {kCellHeight - 2 - (end - start), kCellHeight - 2};
  if (start <= 2) return {start, kCellHeight - 1};
  return {kCellHeight / 2, kCellHeight - 1};
}

void RenderText(const platform::VgaState& vga, const DacTable& dac, const RenderOptions& options,
                Image& out) {
  DrawText(vga, dac.colours(), options, out);
}

void RenderGraphics(const platform::VgaState& vga, const DacTable& dac, Image& out) {
  DrawGraphics(vga, dac.colours(), out);
}

void RenderFrame(const platform::VgaState& vga, DacTable& dac, const RenderOptions& options,
                 Image& out) {
  dac.Update(vga.dac);
  DrawFrame(vga, dac.colours(), options, out);
}

void RenderFrame(const platform::VgaState& vga, const RenderOptions& options, IndexedImage& out) {
  DrawFrame(vga, kDacNumbers, options, out);
}

}  // namespace host::render
