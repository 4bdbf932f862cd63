// SPDX-License-Identifier: GPL-3.0-or-later
// The index file: read as the reader reads it; the table is never overrun.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "reader/magazine_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BootWithFile("res2/kormalin.ini", data, size);
  reader::ResetMagazineIndex();
  platform::RunUntilHalt([] { reader::ReadIndex("kormalin.ini"); });
  if (reader::MagazineIndex.articleCount > reader::MaxArticles) std::abort();
  return 0;
}
