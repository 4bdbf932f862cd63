#include "host/render/picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host::render {
namespace {

// Keeps the pixel buffer when the size is unchanged; every pixel is written
// by the caller, so nothing is cleared.
std::uint32_t* Reshape(Image& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  return out.pixels.data();
}

// For each glyph row byte, eight all-ones/all-zeros words, one per pixel
// (bit 7 is the leftmost): a row becomes bg ^ ((fg ^ bg) & mask), which the
// compiler turns into a few vector operations.
struct RowMasks {
  std::uint32_t words[256][8];
};

constexpr RowMasks MakeRowMasks() {
  RowMasks masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int i = 0; i < 8; ++i) masks.words[bits][i] = (bits >> (7 - i)) & 1 ? ~0u : 0u;
  }
  return masks;
}

constexpr RowMasks kRowMasks = MakeRowMasks();

inline void PutGlyphRow(std::uint32_t* p, unsigned bits, std::uint32_t fg, std::uint32_t bg) {
  const std::uint32_t diff = fg ^ bg;
  const std::uint32_t* mask = kRowMasks.words[bits];
  for (int i = 0; i < 8; ++i) p[i] = bg ^ (diff & mask[i]);
}

}  // namespace

bool DacTable::Update(const std::array<platform::DacColour, 256>& dac) {
  if (built_ && dac == source_) return false;
  source_ = dac;
  for (int i = 0; i < 256; ++i) rgb_[i] = DacColourToRgb(dac[i]);
  built_ = true;
  return true;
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
  using platform::kTextColumns;
  using platform::kTextRows;
  const int dots = options.dots == 8 ? 8 : 9;
  const int width = kTextColumns * dots;
  std::uint32_t* const pixels = Reshape(out, width, kTextRows * kCellHeight);

  std::array<std::uint32_t, 16> colour;
  for (int i = 0; i < 16; ++i) colour[i] = dac[vga.attribute_palette[i] & 0x3F];

  const std::uint8_t* cell = vga.text.data();
  for (int row = 0; row < kTextRows; ++row) {
    std::uint32_t* cell_origin = pixels + static_cast<std::size_t>(row) * kCellHeight * width;
    for (int col = 0; col < kTextColumns; ++col, cell += 2, cell_origin += dots) {
      const std::uint8_t ch = cell[0];
      const std::uint8_t attr = cell[1];
      const std::uint32_t bg = colour[(attr >> 4) & 0x07];
      const std::uint32_t fg = (attr & 0x80) && !options.blink_on ? bg : colour[attr & 0x0F];
      const std::uint8_t* glyph = vga.font.data() + ch * platform::kGlyphSlotBytes;
      std::uint32_t* p = cell_origin;
      if (dots == 8) {
        for (int line = 0; line < kCellHeight; ++line, p += width)
          PutGlyphRow(p, glyph[line], fg, bg);
      } else {
        // The 9th column continues the 8th for the line-drawing characters
        // C0h..DFh, and is background for all others.
        const unsigned ninth_mask = (ch >= 0xC0 && ch <= 0xDF) ? 1u : 0u;
        for (int line = 0; line < kCellHeight; ++line, p += width) {
          const unsigned bits = glyph[line];
          PutGlyphRow(p, bits, fg, bg);
          p[8] = (bits & ninth_mask) ? fg : bg;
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
  const std::uint32_t fg = colour[attr & 0x0F];
  std::uint32_t* p = pixels +
                     static_cast<std::size_t>(vga.cursor_row * kCellHeight + lines.first) * width +
                     vga.cursor_col * dots;
  for (int line = lines.first; line <= lines.last; ++line, p += width) std::fill_n(p, dots, fg);
}

void RenderGraphics(const platform::VgaState& vga, const DacTable& dac, Image& out) {
  std::uint32_t* p = Reshape(out, platform::kGraphicsWidth, platform::kGraphicsHeight);
  const std::uint32_t* rgb = dac.colours().data();
  const std::uint8_t* src = vga.graphics.data();
  static_assert(platform::kGraphicsPixels % 8 == 0);
  if constexpr (std::endian::native == std::endian::little) {
    // Eight indices per load, written out: the loop is bound by the table
    // look-ups alone (about one pixel a cycle).
    for (int i = 0; i < platform::kGraphicsPixels; i += 8, src += 8, p += 8) {
      std::uint64_t v;
      std::memcpy(&v, src, 8);
      p[0] = rgb[v & 0xFF];
      p[1] = rgb[(v >> 8) & 0xFF];
      p[2] = rgb[(v >> 16) & 0xFF];
      p[3] = rgb[(v >> 24) & 0xFF];
      p[4] = rgb[(v >> 32) & 0xFF];
      p[5] = rgb[(v >> 40) & 0xFF];
      p[6] = rgb[(v >> 48) & 0xFF];
      p[7] = rgb[v >> 56];
    }
  } else {
    for (int i = 0; i < platform::kGraphicsPixels; ++i) p[i] = rgb[src[i]];
  }
}

void RenderFrame(const platform::VgaState& vga, DacTable& dac, const RenderOptions& options,
                 Image& out) {
  dac.Update(vga.dac);
  if (vga.mode == platform::kModeGraphics) {
    RenderGraphics(vga, dac, out);
  } else {
    RenderText(vga, dac, options, out);
  }
}

}  // namespace host::render
