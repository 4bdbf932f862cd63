// SPDX-License-Identifier: GPL-3.0-or-later
// The font file, at every glyph height a caller could pass.
#include "fuzz/fuzz_support.h"
#include "vga/font_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BootWithFile("res2/fe_8x16.fnt", data, size);
  vga::ResetFontBuffer();
  std::uint8_t height = size > 0 ? data[0] : 16;
  platform::RunUntilHalt([&] {
    vga::LoadFont(".\\res2\\fe_8x16.fnt", 16);
    vga::LoadFont(".\\res2\\fe_8x16.fnt", height);
  });
  return 0;
}
