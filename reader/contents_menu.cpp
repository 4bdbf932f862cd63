// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/contents_menu.h"

#include <array>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "reader/data_directory.h"
#include "reader/magazine_files.h"
#include "reader/magazine_index.h"

namespace reader {

namespace console = platform::console;

namespace {

constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyEsc = 27;
constexpr std::uint8_t ScanUp = 0x48, ScanLeft = 0x4B, ScanRight = 0x4D, ScanDown = 0x50;

constexpr std::uint8_t White = 15, Black = 0, Red = 4;

// Entry k's title, centred on column 27 of row k + 10. Only the title's own
// characters are written, so the highlight is exactly as wide as the title.
// An entry number that names no article writes nothing.
void WriteTitle(std::uint8_t entry, std::uint8_t background) {
  if (entry < 1 || entry > MagazineIndex.articleCount) return;
  const auto& title = MagazineIndex.articles[entry].menuTitle;
  console::SetTextColour(White);
  console::SetBackgroundColour(background);
  console::GotoXY(27 - static_cast<int>(title.size()) / 2, entry + 10);
  console::Write(title);
}

}  // namespace

std::int16_t ShowContents() {
  const std::uint8_t count = MagazineIndex.articleCount;

  console::SetBackgroundColour(Black);
  console::ClearScreen();
  LoadScreenImage(ScreenFileName);

  // With no articles there is no entry to highlight or to choose: Enter then
  // gives 0, which shows the menu again.
  std::uint8_t current = count == 0 ? 0 : 1;
  std::uint8_t previous = count;
  for (std::uint8_t entry = 1; entry <= count; ++entry) WriteTitle(entry, Black);

  std::uint8_t key;
  do {
    WriteTitle(previous, Black);
    WriteTitle(current, Red);

    key = console::ReadKey();
    if (key == 0) {
      key = console::ReadKey();
      if (count > 0 && (key == ScanDown || key == ScanRight)) {
        previous = current;
        current = current + 1 > count ? 1 : current + 1;
      }
      if (count > 0 && (key == ScanUp || key == ScanLeft)) {
        previous = current;
        current = current - 1 == 0 ? count : current - 1;
      }
    }
    // The code read last decides, ordinary character or scan code alike.
  } while (key != KeyEnter && key != KeyEsc);

  // White on black also when no title was written.
  console::SetTextColour(White);
  console::SetBackgroundColour(Black);
  console::ClearScreen();
  return key == KeyEnter ? static_cast<std::int16_t>(current) : std::int16_t{-1};
}

void LoadScreenImage(std::string_view name) {
  std::array<std::uint8_t, platform::kTextMemoryBytes> image;
  platform::DosFile file = platform::DosFile::Open(DataFilePath(name));
  file.ReadExact(image.data(), image.size());
  file.Close();
  std::memcpy(platform::SegmentMemory(platform::kTextSegment), image.data(), image.size());
}

}  // namespace reader
