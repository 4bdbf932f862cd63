// SPDX-License-Identifier: GPL-3.0-or-later
// The font file: loaded at start-up; 4096 bytes, 16 for each of 256 glyphs.
#include "reader/data_directory.h"
#include "reader/magazine_files.h"
#include "tools/magtool/checks/checker.h"
#include "vga/font_loader.h"

namespace magtool {

// Loads the font with the reader's own loader and, if that succeeds, compares the raw file's size
// with the buffer the loader fills. A wrong size is only a warning, since the load itself went
// through.
void Checker::CheckFont() {
  const std::string file = Shown(reader::FontFileName);
  const bool loaded = Step(file, "start-up", [] {
    vga::LoadFont(reader::DataFilePath(reader::FontFileName), reader::FontGlyphHeight);
  });
  if (!loaded) return;
  const std::optional<Bytes> bytes = RawFile(reader::FontFileName);
  if (!bytes) return;
  // Dividing by the glyph height gives the first character without a whole glyph: 4000 bytes / 16
  // = 250.
  if (bytes->size() < vga::FontBufferBytes) {
    Warn("font-size", file, 0,
         std::to_string(bytes->size()) + " bytes, not 4096: characters from " +
             std::to_string(bytes->size() / reader::FontGlyphHeight) +
             " on have no glyphs and show blank");
  } else if (bytes->size() > vga::FontBufferBytes) {
    Warn("font-size", file, 0,
         std::to_string(bytes->size()) +
             " bytes, not 4096: the reader loads the first 4096 and "
             "ignores the rest");
  }
}

}  // namespace magtool
