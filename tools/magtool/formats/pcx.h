// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The intro picture: 320x200 in 256 colours as a PCX file (ZSoft version 5,
// 8 bits, one plane, run-length coded rows, the palette after a byte 0Ch at
// the end), made from any PNG; and shown again through the reader's loader.
#include <array>
#include <cstdint>
#include <string>

#include "host/render/picture.h"
#include "tools/magtool/base/common.h"
#include "tools/magtool/formats/png_io.h"

namespace magtool {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

struct Picture256 {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kPictureWidth * kPictureHeight);
  std::array<std::array<std::uint8_t, 3>, 256> palette{};  // 8-bit intensities
};

struct PcxFile {
  Bytes bytes;
  std::size_t pixel_data_size = 0;  // the run-length coded pixels between header and palette
};

PcxFile EncodePcx(const Picture256& picture);

enum class Fit {
  kAuto,     // a 320x200 picture as it is, any other size as kContain
  kContain,  // the whole picture on the 4:3 screen, bars where it is narrower or wider
  kCover,    // fills the 4:3 screen, the rest cut off
  kStretch,  // to 320x200 whatever its shape
};

struct PcxOptions {
  Fit fit = Fit::kAuto;
  bool dither = false;
  std::array<std::uint8_t, 3> background{0, 0, 0};  // bars, and under transparent pixels
};

struct ConvertedPicture {
  Picture256 picture;
  int colours = 0;         // colours used
  bool quantised = false;  // false: the picture's own colours were kept
};

// A palette PNG of 320x200 keeps its colour numbers and palette; a picture
// of at most 256 colours keeps its colours; any other is scaled to fit the
// 4:3 screen of 320x200 pixels (which are 1.2 times as tall as wide) and
// reduced to 256 colours with libimagequant.
ConvertedPicture ConvertToPicture(const PngPicture& png, const PcxOptions& options);

// The picture as the reader shows it: the PCX through vga::LoadPicture into
// mode 13h, drawn by the project's renderer (320x200). Boots the PC.
struct LoadedPicture {
  host::render::Image image;
  std::vector<std::uint8_t> pixels;                    // 64000 colour numbers
  std::array<std::array<std::uint8_t, 3>, 256> dac{};  // 6-bit, as loaded
  int pixels_decoded = 0;  // how far the data reached; 64000 for a whole picture
};
LoadedPicture LoadPcxAsReader(const Bytes& pcx);

// The loaded picture's colour numbers with the palette the loader took them
// from (the last 768 bytes of `pcx`), as a palette picture.
IndexedPicture IndexedFromLoaded(const LoadedPicture& loaded, const Bytes& pcx);

// Enlarges a picture by whole factors (nearest neighbour).
host::render::Image Scale(const host::render::Image& image, int sx, int sy);

}  // namespace magtool
