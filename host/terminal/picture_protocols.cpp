// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/picture_protocols.h"

#include <png.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace host::terminal {

namespace {

// Six-bit DAC levels as sixel's percentages.
int Percent(std::uint32_t component) {
  return static_cast<int>((component * 100 + 127) / 255);
}

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// One run of `count` equal sixels.
void AppendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

PictureScale ChoosePictureScale(int width, int height) {
  for (int sx = 16; sx >= 1; --sx) {
    const int sy = std::max(1, static_cast<int>(std::lround(sx * 1.2)));
    const PictureScale scale{sx, sy};
    if (scale.width() <= width && scale.height() <= height) return scale;
  }
  return {};
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{static_cast<std::uint8_t>(bytes[i])} << 16) |
                            (std::uint32_t{static_cast<std::uint8_t>(bytes[i + 1])} << 8) |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    std::uint32_t v = std::uint32_t{static_cast<std::uint8_t>(bytes[i])} << 16;
    if (i + 1 < bytes.size()) v |= std::uint32_t{static_cast<std::uint8_t>(bytes[i + 1])} << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

void EncodeSixel(const render::IndexedImage& image, const std::array<std::uint32_t, 256>& colours,
                 PictureScale scale, std::string& out) {
  const int width = image.width * scale.sx, height = image.height * scale.sy;
  // Aspect 1:1, the background painted (every pixel is set anyway).
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, width);
  out += ';';
  AppendNumber(out, height);
  bool used[256] = {};
  for (std::uint8_t index : image.pixels) used[index] = true;
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    const std::uint32_t c = colours[i];
    out += '#';
    AppendNumber(out, i);
    out += ";2;";
    AppendNumber(out, Percent(c >> 16));
    out += ';';
    AppendNumber(out, Percent((c >> 8) & 0xFF));
    out += ';';
    AppendNumber(out, Percent(c & 0xFF));
  }
  // Bands of six rows of the scaled picture; in each, one pass a colour.
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(image.width));
  for (int band = 0; band < height; band += 6) {
    bool in_band[256] = {};
    for (int y = band; y < std::min(band + 6, height); ++y) {
      const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y / scale.sy) * image.width];
      for (int x = 0; x < image.width; ++x) in_band[row[x]] = true;
    }
    bool first = true;
    for (int colour = 0; colour < 256; ++colour) {
      if (!in_band[colour]) continue;
      for (int x = 0; x < image.width; ++x) {
        std::uint8_t b = 0;
        for (int k = 0; k < 6 && band + k < height; ++k) {
          const int y = (band + k) / scale.sy;
          if (image.pixels[static_cast<std::size_t>(y) * image.width + x] == colour) b |= 1 << k;
        }
        bits[static_cast<std::size_t>(x)] = b;
      }
      int last = image.width - 1;
      while (last >= 0 && bits[static_cast<std::size_t>(last)] == 0) --last;
      if (!first) out += '$';
      first = false;
      out += '#';
      AppendNumber(out, colour);
      for (int x = 0; x <= last;) {
        int end = x;
        while (end <= last &&
               bits[static_cast<std::size_t>(end)] == bits[static_cast<std::size_t>(x)])
          ++end;
        AppendRun(out, static_cast<char>('?' + bits[static_cast<std::size_t>(x)]),
                  (end - x) * scale.sx);
        x = end;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
}

std::string ScaledPng(const render::IndexedImage& image,
                      const std::array<std::uint32_t, 256>& colours, PictureScale scale) {
  const int width = image.width * scale.sx, height = image.height * scale.sy;
  std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y / scale.sy) * image.width];
    std::uint8_t* dest = &scaled[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) dest[x] = row[x / scale.sx];
  }
  std::uint8_t map[256 * 3];
  for (int i = 0; i < 256; ++i) {
    map[i * 3] = static_cast<std::uint8_t>(colours[i] >> 16);
    map[i * 3 + 1] = static_cast<std::uint8_t>(colours[i] >> 8);
    map[i * 3 + 2] = static_cast<std::uint8_t>(colours[i]);
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = 256;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, scaled.data(), 0, map)) return {};
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, scaled.data(), 0, map)) return {};
  bytes.resize(size);
  return bytes;
}

void EncodeKitty(const render::IndexedImage& image, const std::array<std::uint32_t, 256>& colours,
                 PictureScale scale, std::string& out) {
  // One image (id 1) replaced each frame, as a PNG in chunks of 4096
  // characters; no replies (q=2), the cursor not moved (C=1).
  const std::string data = Base64(ScaledPng(image, colours, scale));
  constexpr std::size_t kChunk = 4096;
  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool more = at + kChunk < data.size();
    out += at == 0 ? "\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1," : "\x1b_G";
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
    if (data.empty()) break;
  }
}

void EncodeIterm(const render::IndexedImage& image, const std::array<std::uint32_t, 256>& colours,
                 PictureScale scale, std::string& out) {
  const std::string png = ScaledPng(image, colours, scale);
  out += "\x1b]1337;File=inline=1;size=";
  AppendNumber(out, static_cast<int>(png.size()));
  out += ";width=";
  AppendNumber(out, image.width * scale.sx);
  out += "px;height=";
  AppendNumber(out, image.height * scale.sy);
  out += "px;preserveAspectRatio=0;doNotMoveCursor=1:";
  out += Base64(png);
  out += '\a';
}

}  // namespace host::terminal
