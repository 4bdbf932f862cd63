// SPDX-License-Identifier: GPL-3.0-or-later
// magtool's ANSI art importer: any text gives a screen (or errors); a screen
// exported again without a complaint imports back to itself.
#include <cstdlib>
#include <string_view>

#include "tools/magtool/base/common.h"
#include "tools/magtool/formats/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view ans(reinterpret_cast<const char*>(data), size);
  magtool::Diagnostics diagnostics;
  const magtool::ScreenImage screen = magtool::ImportAnsi(ans, "fuzz.ans", diagnostics);
  magtool::Diagnostics again;
  const std::string exported = magtool::ExportAnsi(screen, again);
  if (again.items.empty() && magtool::ImportAnsi(exported, "again.ans", again) != screen)
    std::abort();
  return 0;
}
