// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/formats/png_io.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

namespace magtool {

namespace {

// Decodes PNG files into 8-bit RGBA, plus the original colour numbers for palette pictures, and
// encodes colour numbers back into palette PNGs. ReadPng and WriteIndexedPng deal with paths and
// exceptions, while ReadPngRows and WritePngRows hold the libpng calls and return false on
// failure. libpng reports an error through OnPngError, which stores the message in the caller's
// struct and jumps back to the setjmp of the running function. Results therefore travel through
// PngRead and PngWrite, which the outer functions own, and the message ends up in the Error they
// throw.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng requires that an error handler does not return. The text is copied before the jump
// because libpng may have built it in a buffer of a frame that the jump abandons.
void OnPngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = message;
  png_longjmp(png, 1);
}

// Doing nothing here keeps libpng's default handler from printing warnings to stderr; decoding
// goes on after them.
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {

// What the libpng calls fill in; kept outside their function so that a
// long jump out of libpng leaves nothing of C++ behind in that frame.
struct PngRead {
  std::string error;
  png_uint_32 width = 0, height = 0;
  bool palette = false;
  std::vector<std::array<std::uint8_t, 3>> colours;
  // Palette alpha from tRNS, which may be shorter than `colours`; ReadPng takes the entries beyond
  // it as opaque.
  std::vector<std::uint8_t> alpha;
  std::vector<std::uint8_t> raw;  // rows of `rowBytes`
  std::size_t row_bytes = 0;
  // Pointers into `raw`, one a row, so `raw` must not be resized once these are set.
  std::vector<png_bytep> rows;
};

// Expects the file to stand just after the 8 signature bytes. On success a palette picture has one
// colour number a byte in `raw`, and other kinds have four bytes a pixel in RGBA order.
bool ReadPngRows(std::FILE* file, PngRead* r) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &r->error, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Errors raised by libpng below resume here with a nonzero value. `png` and `info` are set
  // before setjmp and not changed until the cleanup, so they still hold their values after the
  // jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  // ReadPng has already consumed the signature; without this call libpng would look for it again
  // in the bytes that follow.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  r->width = png_get_image_width(png, info);
  r->height = png_get_image_height(png, info);
  const int colour_type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // Checked before the pixel buffer is allocated: at the limit, 16384 x 16384 x 4 bytes is 1 GiB.
  // png_error does not return but goes through OnPngError to the setjmp branch above.
  if (r->width > 16384 || r->height > 16384) png_error(png, "too large a picture to convert");
  r->palette = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (r->palette) {
    png_colorp plte = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &plte, &count);
    for (int i = 0; i < count; ++i)
      r->colours.push_back({plte[i].red, plte[i].green, plte[i].blue});
    png_bytep trns = nullptr;
    int trns_count = 0;
    if (png_get_tRNS(png, info, &trns, &trns_count, nullptr))
      r->alpha.assign(trns, trns + trns_count);
    // Packing spreads 1, 2 or 4-bit numbers over whole bytes without scaling them, so number 3
    // stays 3 and still fits the palette.
    if (depth < 8) png_set_packing(png);  // one byte a pixel
  } else {
    // These steps bring the other colour types to 8-bit RGBA. Unlike packing, the grey expansion
    // scales values, so a 2-bit 3 becomes 255. Alpha comes from the picture itself, from tRNS, or
    // else from a filler of 0xFF.
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8 && colour_type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
      png_set_gray_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
      png_set_tRNS_to_alpha(png);
    else if (!(colour_type & PNG_COLOR_MASK_ALPHA))
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  // The row size is right only after this update, since the transformations change it: a 320-pixel
  // RGB row grows from 960 to 1280 bytes with the filler.
  png_read_update_info(png, info);
  r->row_bytes = png_get_rowbytes(png, info);
  r->raw.resize(r->row_bytes * r->height);
  r->rows.resize(r->height);
  for (png_uint_32 y = 0; y < r->height; ++y) r->rows[y] = r->raw.data() + y * r->row_bytes;
  png_read_image(png, r->rows.data());
  // Reads on to the end chunk, so a file cut off after its pixels fails as well.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngPicture ReadPng(const fs::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Error(path.string() + ": cannot be read");
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    throw Error(path.string() + ": not a PNG picture");
  auto r = std::make_unique<PngRead>();
  // The fallback text serves failures that left no message, such as a libpng struct that could not
  // be created.
  if (!ReadPngRows(file.get(), r.get()))
    throw Error(path.string() + ": " + (r->error.empty() ? "cannot be decoded" : r->error));
  const png_uint_32 width = r->width, height = r->height;

  PngPicture picture;
  picture.rgba.width = static_cast<int>(width);
  picture.rgba.height = static_cast<int>(height);
  picture.rgba.rgba.resize(std::size_t{width} * height * 4);
  if (r->palette) {
    IndexedPicture indexed;
    indexed.width = static_cast<int>(width);
    indexed.height = static_cast<int>(height);
    indexed.palette = r->colours;
    indexed.index.resize(std::size_t{width} * height);
    for (png_uint_32 y = 0; y < height; ++y) {
      for (png_uint_32 x = 0; x < width; ++x) {
        const std::uint8_t i = r->rows[y][x];
        const std::size_t at = std::size_t{y} * width + x;
        indexed.index[at] = i;
        // A number past the end of the palette is drawn black, but `index` keeps the number as it
        // was read.
        const auto c = i < r->colours.size() ? r->colours[i] : std::array<std::uint8_t, 3>{0, 0, 0};
        picture.rgba.rgba[at * 4 + 0] = c[0];
        picture.rgba.rgba[at * 4 + 1] = c[1];
        picture.rgba.rgba[at * 4 + 2] = c[2];
        picture.rgba.rgba[at * 4 + 3] = i < r->alpha.size() ? r->alpha[i] : 0xFF;
      }
    }
    picture.indexed = std::move(indexed);
  } else {
    for (png_uint_32 y = 0; y < height; ++y)
      std::copy_n(r->rows[y], std::size_t{width} * 4,
                  picture.rgba.rgba.data() + std::size_t{y} * width * 4);
  }
  return picture;
}

namespace {

// The caller fills `plte` first, `encoded` grows as libpng writes, and `error` holds the message
// after a failure.
struct PngWrite {
  std::string error;
  std::vector<std::uint8_t> encoded;
  std::vector<png_color> plte;
};

// Needs `w->plte` filled beforehand and width * height numbers in `picture->index`, as each row is
// read straight from there.
bool WritePngRows(const IndexedPicture* picture, PngWrite* w) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &w->error, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Appends libpng's output to memory, so nothing reaches the disk until the whole picture is
  // encoded.
  png_set_write_fn(
      png, &w->encoded,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + n);
      },
      nullptr);
  // The depth is 8 even for a palette of two colours, so a colour number is written as the byte it
  // is stored in. No tRNS chunk is added, which makes the result opaque.
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->width),
               static_cast<png_uint_32>(picture->height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, w->plte.data(), static_cast<int>(w->plte.size()));
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < picture->height; ++y) {
    png_write_row(png, picture->index.data() + static_cast<std::size_t>(y) * picture->width);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WriteIndexedPng(const fs::path& path, const IndexedPicture& picture,
                     const std::vector<fs::path>& inputs) {
  // A PLTE chunk holds at least one entry, and 8-bit colour numbers reach no further than 256.
  if (picture.palette.empty() || picture.palette.size() > 256)
    throw Error("a palette picture needs 1 to 256 colours");
  auto w = std::make_unique<PngWrite>();
  for (const auto& c : picture.palette) w->plte.push_back({c[0], c[1], c[2]});
  // Encoding finishes before the output path is handed on, so a libpng error throws without
  // touching an existing file there.
  if (!WritePngRows(&picture, w.get())) throw Error(path.string() + ": " + w->error);
  WriteFileAtomic(path, Bytes(w->encoded.begin(), w->encoded.end()), inputs);
}

}  // namespace magtool
