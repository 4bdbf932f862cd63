// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For tests: the pixels of a PNG as 0x00RRGGBB, read back with libpng's
// simplified reader, independently of how they were written.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace host::render {

// Empty when `bytes` do not decode.
inline std::vector<std::uint32_t> DecodePngRgb(const std::string& bytes) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return {};
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<std::uint32_t> pixels;
  pixels.reserve(rgb.size() / 3);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    pixels.push_back((std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
  }
  return pixels;
}

}  // namespace host::render
