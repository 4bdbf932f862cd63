// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/native/png_reader_for_tests.h"
#include "host/render/picture.h"

namespace host::render {
namespace {

// Writes pictures with both WritePng overloads and reads them back through libpng's simplified
// reader, to check the pixels as well as the stored format. The fixture gives each test a folder
// of its own, named by process id and test name, and removes it afterwards. The failure test
// covers a path that cannot be opened and a pixel count that does not match the size.
class PngWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("png_writer_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(PngWriter, RoundTripsAsEightBitRgb) {
  Image image;
  image.width = 37;  // odd sizes: no row padding may creep in
  image.height = 23;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Red and green stay within a byte (36 * 7 = 252, 22 * 11 = 242) and together differ for
      // each x and y, which makes 37 * 23 = 851 colours. That is more than a palette holds, so
      // WritePng has to take its RGB path.
      image.pixels.push_back((std::uint32_t(x * 7) << 16) | (std::uint32_t(y * 11) << 8) |
                             std::uint32_t((x * y) & 0xFF));
    }
  }
  const auto path = dir_ / "frame.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, image, &error)) << error;

  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << png.message;
  EXPECT_EQ(png.width, 37u);
  EXPECT_EQ(png.height, 23u);
  EXPECT_EQ(png.format, PNG_FORMAT_RGB);  // as stored: colour, no alpha, 8 bits
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  // A row stride of 0 asks for rows packed without gaps, so pixel i starts at byte i * 3.
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) << png.message;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint32_t back =
        (std::uint32_t{rgb[i * 3]} << 16) | (std::uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    ASSERT_EQ(back, image.pixels[i]) << i;
  }
}

// Decodes a PNG file to 0x00RRGGBB pixels; gives its bit depth and colour
// type from IHDR.
std::vector<std::uint32_t> ReadRgb(const std::filesystem::path& path, int* bit_depth,
                                   int* colour_type) {
  std::ifstream in(path, std::ios::binary);
  // The signature takes 8 bytes, the IHDR length and type 8 more, and width and height another 8,
  // which puts the bit depth at byte 24 and the colour type at byte 25.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *bit_depth = bytes.size() > 25 ? static_cast<unsigned char>(bytes[24]) : 0;
  *colour_type = bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
  return DecodePngRgb(bytes);
}

TEST_F(PngWriter, IndexedImageRoundTripsAsEightBitPalette) {
  std::array<std::uint32_t, 256> colours;
  // Red falls by one per register, so no two registers share a colour and a wrong index shows up
  // as a wrong pixel.
  for (int i = 0; i < 256; ++i) colours[i] = (std::uint32_t(255 - i) << 16) | (i * 7 & 0xFF);
  IndexedImage image;
  image.width = 37;  // odd sizes: no row padding may creep in
  image.height = 23;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Every register, 0 and 255 too, among uniform rows and runs.
      const int k = y % 3 == 0 ? y : y % 3 == 1 ? x / 9 + y : x + y * image.width;
      // 97 is odd, so any 256 consecutive values of k give 256 different registers: 1, 2 and 3
      // give 97, 194 and 291 - 256 = 35.
      image.pixels.push_back(static_cast<std::uint8_t>(k * 97));
    }
  }
  const auto path = dir_ / "indexed.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, image, colours, &error)) << error;
  int bit_depth = 0, colour_type = 0;
  const std::vector<std::uint32_t> back = ReadRgb(path, &bit_depth, &colour_type);
  EXPECT_EQ(bit_depth, 8);
  EXPECT_EQ(colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(back.size(), image.pixels.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    ASSERT_EQ(back[i], colours[image.pixels[i]]) << i;
  }
}

TEST_F(PngWriter, ReportsFailures) {
  Image image;
  image.width = 2;
  image.height = 2;
  image.pixels.assign(4, 0x123456);
  std::string error;
  EXPECT_FALSE(WritePng(dir_ / "missing" / "frame.png", image, &error));
  EXPECT_NE(error.find("frame.png"), std::string::npos) << error;

  // Three pixels for a 2 by 2 picture are refused before the file is opened, so nothing may appear
  // at the path.
  image.pixels.pop_back();
  error.clear();
  EXPECT_FALSE(WritePng(dir_ / "short.png", image, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "short.png"));

  IndexedImage indexed;
  indexed.width = 2;
  indexed.height = 2;
  indexed.pixels.assign(4, 9);
  const std::array<std::uint32_t, 256> colours{};
  error.clear();
  EXPECT_FALSE(WritePng(dir_ / "missing" / "indexed.png", indexed, colours, &error));
  EXPECT_NE(error.find("indexed.png"), std::string::npos) << error;
  indexed.pixels.pop_back();
  error.clear();
  EXPECT_FALSE(WritePng(dir_ / "short.png", indexed, colours, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "short.png"));
}

}  // namespace
}  // namespace host::render
