// SPDX-License-Identifier: GPL-3.0-or-later
// The contents screen image.
#include "fuzz/fuzz_support.h"
#include "reader/contents_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BootWithFile("res2/kormali2.bin", data, size);
  platform::RunUntilHalt([] { reader::LoadScreenImage("kormali2.bin"); });
  return 0;
}
