// SPDX-License-Identifier: GPL-3.0-or-later
// make_intro OUT.png
//
// Writes the second sample issue's intro picture, a 320x200 palette PNG (the
// source that `magtool build` turns into intro.pcx): a night sky of plasma
// bands over a fire that burns along the bottom, and the title "KORMALINTA
// #2" in block letters with a shadow. Colours 0-63 are the fire (black, red,
// yellow, white), 64-127 the sky, 128-143 the title's face, 144 its shadow.
// The fire is the classic demo fire run for a fixed number of steps from a
// fixed seed: every run writes the same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/native/png_writer.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr int kFireTop = 110;
constexpr std::uint8_t kSky = 64, kFace = 128, kShadow = 144;

using Colours = std::array<std::uint32_t, 256>;

std::uint32_t Rgb(double r, double g, double b) {
  auto c = [](double v) {
    return static_cast<std::uint32_t>(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255.0));
  };
  return c(r) << 16 | c(g) << 8 | c(b);
}

Colours Palette() {
  Colours colours{};
  for (int i = 0; i < 64; ++i) {  // fire: black, red, yellow, white
    const double t = i / 63.0;
    colours[i] = Rgb(t * 3.0, t * 3.0 - 1.0, t * 3.0 - 2.0);
  }
  for (int i = 0; i < 64; ++i) {  // sky: deep blue to violet and back
    const double t = 0.5 - 0.5 * std::cos(i / 64.0 * 2.0 * M_PI);
    colours[kSky + i] = Rgb(0.05 + 0.45 * t, 0.02 + 0.10 * t, 0.20 + 0.45 * t);
  }
  for (int i = 0; i < 16; ++i) {  // title: cyan to white, top to bottom
    const double t = i / 15.0;
    colours[kFace + i] = Rgb(0.3 + 0.7 * t, 0.85 + 0.15 * t, 1.0);
  }
  colours[kShadow] = Rgb(0.02, 0.0, 0.08);
  return colours;
}

void DrawSky(host::render::IndexedImage& image) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double v = std::sin(x / 23.0) + std::sin(y / 13.0 + x / 41.0) +
                       std::sin(std::hypot(x - 160.0, y - 40.0) / 17.0);
      image.pixels[y * kWidth + x] =
          static_cast<std::uint8_t>(kSky + static_cast<int>((v + 3.0) / 6.0 * 63.99));
    }
}

// The demo fire: two rows of random heat below the picture, and every pixel
// the average of the three below it and the one two below, cooling as it
// rises. Where it is cooler than colour 7 the sky shows.
void DrawFire(host::render::IndexedImage& image) {
  constexpr int kRows = kHeight - kFireTop + 2;
  std::array<std::array<int, kWidth>, kRows> heat{};
  std::uint32_t seed = 2;
  for (int step = 0; step < 300; ++step) {
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245U + 12345U;
      heat[kRows - 1][x] = heat[kRows - 2][x] = (seed >> 16 & 3) != 0 ? 63 : 20;
    }
    for (int y = 0; y < kRows - 2; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int sum = heat[y + 1][(x + kWidth - 1) % kWidth] + heat[y + 1][x] +
                        heat[y + 1][(x + 1) % kWidth] + heat[y + 2][x];
        heat[y][x] = sum * 63 / 256;  // the average, cooled by 1/64
      }
  }
  for (int y = 0; y < kHeight - kFireTop; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (heat[y][x] > 6) image.pixels[(kFireTop + y) * kWidth + x] = heat[y][x];
}

// 5x7 block letters for the title, row after row.
struct Letter {
  char c;
  const char* dots;
};
constexpr Letter kLetters[] = {
    {'K', "X...XX..X.X.X..XX...X.X..X..X.X...X"}, {'O', ".XXX.X...XX...XX...XX...XX...X.XXX."},
    {'R', "XXXX.X...XX...XXXXX.X.X..X..X.X...X"}, {'M', "X...XXX.XXX.X.XX...XX...XX...XX...X"},
    {'A', ".XXX.X...XX...XXXXXXX...XX...XX...X"}, {'L', "X....X....X....X....X....X....XXXXX"},
    {'I', "XXXXX..X....X....X....X....X..XXXXX"}, {'N', "X...XXX..XX.X.XX..XXX...XX...XX...X"},
    {'T', "XXXXX..X....X....X....X....X....X.."}, {'#', ".X.X.XXXXX.X.X..X.X.XXXXX.X.X......"},
    {'2', ".XXX.X...X....X...X...X...X...XXXXX"},
};

const char* Glyph(char c) {
  for (const Letter& letter : kLetters)
    if (letter.c == c) return letter.dots;
  return "...................................";
}

void DrawText(host::render::IndexedImage& image, std::string_view text, int left, int top,
              int scale) {
  for (int pass = 0; pass < 2; ++pass) {  // the shadow, then the face over it
    const int shift = pass == 0 ? 2 : 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char* glyph = Glyph(text[i]);
      for (int gy = 0; gy < 7 * scale; ++gy)
        for (int gx = 0; gx < 5 * scale; ++gx) {
          if (glyph[gy / scale * 5 + gx / scale] != 'X') continue;
          const int x = left + static_cast<int>(i) * 6 * scale + gx + shift;
          const int y = top + gy + shift;
          if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
          image.pixels[y * kWidth + x] =
              pass == 0 ? kShadow : static_cast<std::uint8_t>(kFace + gy * 16 / (7 * scale));
        }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_intro OUT.png\n");
    return 64;
  }
  host::render::IndexedImage image{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight)};
  DrawSky(image);
  DrawFire(image);
  DrawText(image, "KORMALINTA", (kWidth - (10 * 6 - 1) * 4) / 2, 30, 4);
  DrawText(image, "#2", (kWidth - (2 * 6 - 1) * 5) / 2, 70, 5);
  std::string error;
  if (!host::render::WritePng(argv[1], image, Palette(), &error)) {
    std::fprintf(stderr, "make_intro: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
