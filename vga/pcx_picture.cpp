// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/pcx_picture.h"

#include <array>
#include <cstddef>

#include "platform/dos_file.h"
#include "platform/heap.h"
#include "platform/video_bios.h"
#include "vga/packed_resources.h"
#include "vga/pcx_decoder.h"

namespace vga {

namespace {

// Where packed picture n ends: at the start of packed file n + 1, unless
// there is none (picture 25) or that entry does not lie after picture n and
// before the trailer; then at the trailer, so the trailer is never taken as
// the palette. Positions are unsigned file positions.
std::uint32_t PackedPictureEnd(int n, std::uint32_t trailerStart) {
  if (n == MaxResources) return trailerStart;
  auto start = static_cast<std::uint32_t>(packedResources.ResourceOffset[n]);
  auto next = static_cast<std::uint32_t>(packedResources.ResourceOffset[n + 1]);
  if (next <= start || next > trailerStart) return trailerStart;
  return next;
}

void SetDacFromPalette(const std::array<std::uint8_t, PcxPaletteBytes>& palette) {
  for (int i = 0; i < 256; ++i) {
    SetDacColour(static_cast<std::uint8_t>(i), palette[3 * i] >> 2, palette[3 * i + 1] >> 2,
                 palette[3 * i + 2] >> 2);
  }
}

}  // namespace

void SetDacColour(std::uint8_t reg, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  platform::PortOut(0x3C8, reg);
  platform::PortOut(0x3C9, red);
  platform::PortOut(0x3C9, green);
  platform::PortOut(0x3C9, blue);
}

bool LoadPicture(std::int16_t picture, std::uint16_t segment, bool loadPalette) {
  const PackedResources& table = packedResources;
  // Numbers outside the tables are refused like those above the count.
  if (picture > table.ResourceCount || picture < 1 || picture > MaxResources) return false;
  // Only segments the machine has memory for (A000h: 65536 bytes) are
  // written; any other gives false before anything is opened.
  std::uint8_t* destination = platform::SegmentMemory(segment);
  if (destination == nullptr) return false;

  std::array<std::uint8_t, PcxPaletteBytes> palette;
  platform::DosFile file = table.ResourcesPacked
                               ? platform::DosFile::OpenOwnExecutable()
                               : platform::DosFile::Open(table.ResourceName[picture]);
  if (table.ResourcesPacked) {
    if (loadPalette) {
      std::uint32_t end = PackedPictureEnd(picture, file.Size() - TrailerBytes);
      file.Seek(end - PcxPaletteBytes);
      file.ReadExact(palette.data(), palette.size());
      SetDacFromPalette(palette);
    }
    file.Seek(static_cast<std::uint32_t>(table.ResourceOffset[picture]) + PcxHeaderBytes);
  } else {
    if (loadPalette) {
      file.Seek(file.Size() - PcxPaletteBytes);
      file.ReadExact(palette.data(), palette.size());
      SetDacFromPalette(palette);
    }
    file.Seek(PcxHeaderBytes);
  }

  // One stream of 64000 pixels, read a block at a time into one heap block;
  // a picture of more than one block reads on into the same block until
  // the decoder has all its pixels or a read comes back short.
  auto* block = static_cast<std::uint8_t*>(platform::GetMem(PixelBlockBytes));
  PcxDecoder decoder(destination);
  std::size_t length = file.Read(block, PixelBlockBytes);
  decoder.Feed(block, length);
  while (!decoder.Done() && length == PixelBlockBytes) {
    length = file.Read(block, PixelBlockBytes);
    decoder.Feed(block, length);
  }

  platform::FreeMem(block, PixelBlockBytes);
  file.Close();
  return true;
}

}  // namespace vga
