// SPDX-License-Identifier: GPL-3.0-or-later
// The contents screen image: loaded by the menu; 4000 bytes, one text screen.
#include "platform/vga_state.h"
#include "reader/contents_menu.h"
#include "reader/magazine_files.h"
#include "tools/magtool/checks/checker.h"

namespace magtool {

void Checker::CheckScreen() {
  const std::string file = Shown(reader::ScreenFileName);
  if (!Step(file, "contents menu", [] { reader::LoadScreenImage(reader::ScreenFileName); })) return;
  if (std::optional<Bytes> bytes = RawFile(reader::ScreenFileName);
      bytes && bytes->size() > platform::kTextMemoryBytes) {
    Warn("screen-size", file, 0,
         std::to_string(bytes->size()) +
             " bytes: the reader shows the first 4000 and ignores the rest");
  }
}

}  // namespace magtool
