// SPDX-License-Identifier: GPL-3.0-or-later
// The intro picture: from res2/ as the index names it, or packed in the
// program; loaded at start-up by the reader's picture loader, then its bytes
// against the one shape the loader takes (320x200, 8 bits in one plane).
#include <array>
#include <cstring>

#include "platform/video_bios.h"
#include "reader/data_directory.h"
#include "reader/magazine_files.h"
#include "tools/magtool/checks/checker.h"
#include "tools/magtool/formats/packer.h"
#include "vga/packed_resources.h"
#include "vga/pcx_picture.h"

namespace magtool {

void Checker::CheckPicture() {
  const std::string name = reader::MagazineIndex.introPicture.str();
  const bool packed = !options_.executable.empty();
  // With no name the reader opens the data directory itself; the fault is
  // the index's.
  const std::string file = packed ? options_.executable.filename().string() + " (packed picture 1)"
                           : name.empty() ? Shown(reader::IndexFileName)
                                          : Shown(name);
  const int decoded = PixelsDecoded(file, name);
  if (decoded < 0) return;
  if (decoded < platform::kGraphicsPixels) {
    Fail("pcx-short", file, 0,
         "the picture data ends after " + std::to_string(decoded) + " pixels (in row " +
             std::to_string(decoded / 320 + 1) + "): the rest of the screen stays black");
  }
  if (packed) {
    CheckPackedPicture(file, name);
    return;
  }
  if (std::optional<Bytes> bytes = RawFile(name)) CheckPictureBytes(*bytes, file);
}

// How many pixels the loader writes: it loads the picture twice, over
// different screens; what the data never reached stays as it was, and
// differs. -1 when the reader stops.
int Checker::PixelsDecoded(const std::string& file, const std::string& name) {
  std::array<std::uint8_t, platform::kGraphicsPixels> first{};
  int decoded = platform::kGraphicsPixels;
  for (int pass = 0; pass < 2; ++pass) {
    const bool ok = Step(file, "start-up", [&] {
      vga::CheckPackedTrailer();
      vga::packedResources.ResourceName[1] = reader::DataFilePath(name).view();
      vga::packedResources.ResourceCount = 1;
      platform::BiosSetVideoMode(platform::kModeGraphics);
      std::memset(platform::Vga().graphics.data(), pass == 0 ? 0x00 : 0xFF,
                  platform::kGraphicsPixels);
      vga::LoadPicture(1, platform::kGraphicsSegment, true);
    });
    if (!ok) {
      if (pass == 1) report_.findings.pop_back();  // said in the first pass
      return -1;
    }
    if (pass == 0) {
      std::copy_n(platform::Vga().graphics.begin(), first.size(), first.begin());
    } else {
      decoded = 0;
      while (decoded < platform::kGraphicsPixels &&
             platform::Vga().graphics[decoded] == first[decoded])
        ++decoded;
    }
  }
  return decoded;
}

// The packed-file table of the program given, and its picture 1 (or the one
// in res2/ when it carries none).
void Checker::CheckPackedPicture(const std::string& file, const std::string& name) {
  const PackedTable table = ReadPackedTable(options_.executable);
  for (const std::string& problem : table.problems) Fail("packed-table", file, 0, problem);
  if (!table.packed) {
    Warn("not-packed", options_.executable.filename().string(), 0,
         "the program carries no packed files: the intro picture comes from " + Shown(name));
    if (std::optional<Bytes> bytes = RawFile(name)) CheckPictureBytes(*bytes, Shown(name));
  } else if (!table.files.empty()) {
    const Bytes exe = ReadFile(options_.executable);
    const PackedEntry& e = table.files.front();
    CheckPictureBytes(Bytes(exe.begin() + e.offset, exe.begin() + e.offset + e.size), file);
  }
}

void Checker::CheckPictureBytes(const Bytes& pcx, const std::string& file) {
  if (pcx.size() < 128 + 768) return;  // the reader's stop says it
  auto le16 = [&](std::size_t at) { return pcx[at] | pcx[at + 1] << 8; };
  const int width = le16(8) - le16(4) + 1, height = le16(10) - le16(6) + 1;
  if (pcx[0] != 0x0A || pcx[2] != 1) {
    Fail("pcx-format", file, 0, "not a run-length coded PCX picture");
  }
  std::string shape;
  if (width != 320 || height != 200)
    shape += std::to_string(width) + "x" + std::to_string(height) + " pixels";
  if (pcx[3] != 8 || pcx[65] != 1) {
    if (!shape.empty()) shape += ", ";
    shape += std::to_string(pcx[3]) + " bits in " + std::to_string(pcx[65]) + " plane" +
             (pcx[65] == 1 ? "" : "s");
  }
  if (!shape.empty()) {
    Fail("pcx-shape", file, 0,
         shape +
             ": the reader takes every picture as 320x200 in 256 colours (8 bits, one "
             "plane) and shows this one garbled");
  } else if (le16(66) != 320) {
    Fail("pcx-shape", file, 0,
         std::to_string(le16(66)) + " bytes a row, not 320: the reader shows the picture sheared");
  }
  const bool marker = pcx[pcx.size() - 769] == 0x0C;
  if (!marker) {
    Warn("pcx-palette", file, 0,
         "no byte 0Ch before the last 768 bytes: the reader takes them as the palette all the "
         "same, but they may not be one");
  }
  const std::size_t coded = pcx.size() - 128 - (marker ? 769 : 768);
  if (coded > vga::PixelBlockBytes) {
    Warn("pcx-large", file, 0,
         std::to_string(coded) +
             " bytes of coded pixels, over 65535: this reader shows the whole "
             "picture, but the original program read one block of 65535 "
             "bytes and lost the rows after it");
  }
}

}  // namespace magtool
