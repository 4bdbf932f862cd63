// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/render/app_icon.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace host::render {

namespace {

// The standard text colours the icon is drawn in.
constexpr std::uint32_t kFrame = 0x202020;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kCyan = 0x00AAAA;
constexpr std::uint32_t kGrey = 0xAAAAAA;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kRed = 0xAA0000;

// A rectangle in 32ths of the icon's side.
struct Box {
  int left, top, right, bottom;
  std::uint32_t colour;
};

// Frame, screen, title bar, six text lines (the third highlighted), status.
constexpr Box kBoxes[] = {
    {0, 0, 32, 32, kFrame},  {2, 2, 30, 30, kBlue},    {2, 2, 30, 6, kCyan},
    {4, 3, 14, 5, kWhite},   {5, 8, 24, 10, kGrey},    {5, 11, 21, 13, kGrey},
    {3, 14, 29, 17, kRed},   {5, 15, 26, 16, kYellow}, {5, 19, 22, 21, kGrey},
    {5, 22, 25, 24, kGrey},  {2, 26, 30, 30, kCyan},   {4, 27, 10, 29, kBlue},
    {22, 27, 28, 29, kBlue},
};

}  // namespace

Image DrawAppIcon(int size) {
  size = std::max(size, 16);
  Image icon;
  icon.width = icon.height = size;
  icon.pixels.assign(static_cast<std::size_t>(size) * size, kFrame);
  auto scaled = [size](int unit) { return unit * size / 32; };
  for (const Box& box : kBoxes) {
    for (int y = scaled(box.top); y < scaled(box.bottom); ++y) {
      for (int x = scaled(box.left); x < scaled(box.right); ++x) {
        icon.pixels[static_cast<std::size_t>(y) * size + x] = box.colour;
      }
    }
  }
  return icon;
}

std::string AppIconSvg() {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 32 32\" shape-rendering=\"crispEdges\">\n";
  for (const Box& box : kBoxes) {
    char rect[160];
    std::snprintf(rect, sizeof rect,
                  "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06X\"/>\n",
                  box.left, box.top, box.right - box.left, box.bottom - box.top,
                  static_cast<unsigned>(box.colour));
    svg += rect;
  }
  return svg + "</svg>\n";
}

}  // namespace host::render
