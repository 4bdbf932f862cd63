// SPDX-License-Identifier: GPL-3.0-or-later
// make_icon: the programs' icon as PNG files of the given sizes and as an
// SVG, all drawn by host/render/app_icon (the window shows the same icon).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/native/png_writer.h"
#include "host/render/app_icon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icon OUT.svg SIZE:OUT.png...\n");
    return 64;
  }
  std::ofstream svg(argv[1]);
  svg << host::render::AppIconSvg();
  if (!svg.flush()) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto colon = arg.find(':');
    const int size = std::atoi(arg.substr(0, colon).c_str());
    std::string error;
    if (colon == std::string::npos || size < 16 ||
        !host::render::WritePng(arg.substr(colon + 1), host::render::DrawAppIcon(size), &error)) {
      std::fprintf(stderr, "make_icon: %s: %s\n", arg.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
