// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/font_loader.h"

#include "platform/dos_file.h"
#include "platform/short_string.h"
#include "platform/video_bios.h"

namespace vga {

FontLoader fontLoader{};

void LoadFont(std::string_view path, std::uint8_t glyphHeight) {
  platform::ShortString<255> name = path;
  platform::DosFile file = platform::DosFile::Open(name);
  file.Read(fontLoader.FontBuffer.data(), FontBufferBytes);
  file.Close();
  // Glyphs taller than 16 bytes would have the BIOS read past the buffer:
  // only as many whole glyphs as it holds are loaded then.
  int glyphs = glyphHeight <= 16 ? 256 : static_cast<int>(FontBufferBytes / glyphHeight);
  platform::BiosLoadUserFont(fontLoader.FontBuffer.data(), glyphs, 0, 0, glyphHeight);
}

void ResetFontBuffer() {
  fontLoader.FontBuffer.fill(0);
}

}  // namespace vga
