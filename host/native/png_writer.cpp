// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/png_writer.h"

#include <png.h>

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace host::render {
namespace {

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// A picture of the VGA has at most 256 colours (it comes through the DAC):
// stored as a palette image it is a third of the bytes to compress.
bool ToPalette(const Image& image, std::vector<png_color>& palette,
               std::vector<std::uint8_t>& indices) {
  // A direct-mapped cache of colour -> index in front of the list of colours.
  std::array<std::uint32_t, 256> cached_colour;
  std::array<std::int16_t, 256> cached_index;
  cached_index.fill(-1);
  std::vector<std::uint32_t> colours;
  indices.resize(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint32_t px = image.pixels[i];
    const std::uint8_t slot = static_cast<std::uint8_t>((px * 2654435761u) >> 24);
    if (cached_index[slot] < 0 || cached_colour[slot] != px) {
      std::size_t k = 0;
      while (k < colours.size() && colours[k] != px) ++k;
      if (k == colours.size()) {
        if (colours.size() == 256) return false;
        colours.push_back(px);
      }
      cached_colour[slot] = px;
      cached_index[slot] = static_cast<std::int16_t>(k);
    }
    indices[i] = static_cast<std::uint8_t>(cached_index[slot]);
  }
  for (std::uint32_t c : colours) {
    palette.push_back(
        {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  }
  return true;
}

// How a picture is stored: the IHDR fields, the palette, the zlib strategy,
// the filter, and the bytes of the rows as they go into the file.
struct Rows {
  int width = 0, height = 0;
  int colour_type = PNG_COLOR_TYPE_RGB;
  std::vector<png_color> palette;  // for PNG_COLOR_TYPE_PALETTE
  int strategy = Z_DEFAULT_STRATEGY;
  int filter = PNG_FILTER_NONE;
  const std::uint8_t* bytes = nullptr;
  std::size_t row_bytes = 0;
};

struct PngFile {
  std::FILE* file = nullptr;                   // the file written to, or
  std::vector<std::uint8_t>* bytes = nullptr;  // the bytes in memory
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

extern "C" void AppendToBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}

extern "C" void FlushNothing(png_structp) {}

// libpng reports errors by longjmp: the jump lands here, in a frame with
// nothing to destroy and no local changed after setjmp.
bool WriteRows(PngFile& f, const Rows& rows) {
  if (setjmp(png_jmpbuf(f.png)) != 0) return false;
  if (f.bytes) {
    png_set_write_fn(f.png, f.bytes, AppendToBytes, FlushNothing);
  } else {
    png_init_io(f.png, f.file);
  }
  png_set_compression_level(f.png, 1);  // snapshots: speed over size
  png_set_compression_strategy(f.png, rows.strategy);
  png_set_filter(f.png, 0, rows.filter);
  // Every pixel is an entry of the palette by construction: 0 turns off
  // libpng's check of each one.
  png_set_check_for_invalid_index(f.png, 0);
  png_set_IHDR(f.png, f.info, static_cast<png_uint_32>(rows.width),
               static_cast<png_uint_32>(rows.height), 8, rows.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (rows.colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(f.png, f.info, rows.palette.data(), static_cast<int>(rows.palette.size()));
  }
  png_write_info(f.png, f.info);
  for (int y = 0; y < rows.height; ++y) png_write_row(f.png, rows.bytes + y * rows.row_bytes);
  png_write_end(f.png, f.info);
  return true;
}

// Writes the rows to a new file at `path`; removes it again on failure.
bool WriteFile(const std::filesystem::path& path, const Rows& rows, std::string* error) {
  PngFile f;
  f.file = std::fopen(path.string().c_str(), "wb");
  if (!f.file) return Fail(error, path.string() + ": " + std::strerror(errno));
  f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (f.png) f.info = png_create_info_struct(f.png);
  const bool written = f.png && f.info && WriteRows(f, rows);
  const bool flushed = written && std::fflush(f.file) == 0 && !std::ferror(f.file);
  const bool closed = std::fclose(f.file) == 0;
  f.file = nullptr;
  if (written && flushed && closed) return true;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return Fail(error, path.string() + ": cannot write the picture");
}

template <typename Pixel>
bool WellFormed(const Picture<Pixel>& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<std::size_t>(image.width) * image.height;
}

constexpr const char* kMalformed =
    "image has no pixels or a pixel count that does not match its size";

}  // namespace

bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error) {
  if (!WellFormed(image)) return Fail(error, kMalformed);
  Rows rows;
  rows.width = image.width;
  rows.height = image.height;
  rows.strategy = Z_RLE;
  std::vector<std::uint8_t> bytes;
  if (ToPalette(image, rows.palette, bytes)) {
    rows.colour_type = PNG_COLOR_TYPE_PALETTE;
    rows.row_bytes = static_cast<std::size_t>(image.width);
  } else {
    rows.palette.clear();
    rows.filter = PNG_FILTER_SUB;
    bytes.resize(image.pixels.size() * 3);
    std::uint8_t* out = bytes.data();
    for (const std::uint32_t px : image.pixels) {
      *out++ = static_cast<std::uint8_t>(px >> 16);
      *out++ = static_cast<std::uint8_t>(px >> 8);
      *out++ = static_cast<std::uint8_t>(px);
    }
    rows.row_bytes = static_cast<std::size_t>(image.width) * 3;
  }
  rows.bytes = bytes.data();
  return WriteFile(path, rows, error);
}

namespace {

// The rows of an IndexedImage: the pixels are the palette indices as they
// are, with no pass over them before the compression. Deflate's own matches
// (level 1) beat run-length matches on these rows in both time and size.
Rows IndexedRows(const IndexedImage& image, const std::array<std::uint32_t, 256>& colours) {
  Rows rows;
  rows.width = image.width;
  rows.height = image.height;
  rows.colour_type = PNG_COLOR_TYPE_PALETTE;
  for (const std::uint32_t c : colours) {
    rows.palette.push_back(
        {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  }
  rows.bytes = image.pixels.data();
  rows.row_bytes = static_cast<std::size_t>(image.width);
  return rows;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const IndexedImage& image,
              const std::array<std::uint32_t, 256>& colours, std::string* error) {
  if (!WellFormed(image)) return Fail(error, kMalformed);
  return WriteFile(path, IndexedRows(image, colours), error);
}

bool EncodePng(const IndexedImage& image, const std::array<std::uint32_t, 256>& colours,
               std::vector<std::uint8_t>& bytes, std::string* error) {
  if (!WellFormed(image)) return Fail(error, kMalformed);
  bytes.clear();
  PngFile f;
  f.bytes = &bytes;
  f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (f.png) f.info = png_create_info_struct(f.png);
  if (f.png && f.info && WriteRows(f, IndexedRows(image, colours))) return true;
  return Fail(error, "cannot encode the picture");
}

}  // namespace host::render
