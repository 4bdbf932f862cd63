// SPDX-License-Identifier: GPL-3.0-or-later
// magtool's console font importers (PSF1, PSF2, BDF, gzip of any): a font
// is read or refused with magtool::Error; one that is read converts to a
// whole font file.
#include <cstdlib>

#include "tools/magtool/base/common.h"
#include "tools/magtool/formats/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const magtool::Bytes bytes(data, data + size);
  try {
    magtool::ConsoleFont font = magtool::ParseConsoleFont(bytes, "fuzz.psf");
    const magtool::FontConversion out = magtool::ConvertToCodePage437({font});
    if (out.font.size() != magtool::kFontFileBytes) std::abort();
  } catch (const magtool::Error&) {
  }
  return 0;
}
