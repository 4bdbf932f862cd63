#include "host/render/png_writer.h"

#include <png.h>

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

}  // namespace

bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    return Fail(error, "image has no pixels or a pixel count that does not match its size");
  }

  std::vector<std::uint8_t> rgb(image.pixels.size() * 3);
  std::uint8_t* out = rgb.data();
  for (const std::uint32_t px : image.pixels) {
    *out++ = static_cast<std::uint8_t>(px >> 16);
    *out++ = static_cast<std::uint8_t>(px >> 8);
    *out++ = static_cast<std::uint8_t>(px);
  }

  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (!file) return Fail(error, path.string() + ": " + std::strerror(errno));

  // The simplified API reports failures through png.message rather than
  // longjmp, so no libpng state outlives this function.
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png.flags = PNG_IMAGE_FLAG_FAST;  // snapshots: speed over size (about 25% larger)
  const bool written =
      png_image_write_to_stdio(&png, file, 0, rgb.data(), image.width * 3, nullptr) != 0;
  std::string reason = written ? std::string() : std::string(png.message);
  png_image_free(&png);
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  if (written && !flushed) reason = std::strerror(errno);
  const bool closed = std::fclose(file) == 0;
  if (written && flushed && !closed) reason = std::strerror(errno);

  if (written && flushed && closed) return true;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return Fail(error, path.string() + ": " + reason);
}

}  // namespace host::render
