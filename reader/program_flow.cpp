// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/program_flow.h"

#include "platform/console.h"
#include "platform/video_bios.h"
#include "reader/article_file.h"
#include "reader/contents_menu.h"
#include "reader/data_directory.h"
#include "reader/magazine_files.h"
#include "reader/magazine_index.h"
#include "reader/music_player.h"
#include "reader/page_viewer.h"
#include "vga/font_loader.h"
#include "vga/packed_resources.h"
#include "vga/palette.h"
#include "vga/pcx_picture.h"
#include "vga/video_mode.h"

namespace reader {

namespace console = platform::console;

namespace {

constexpr std::uint16_t kFadeStepDelayMs = 40;
constexpr std::uint32_t kIntroPictureMs = 6100;
constexpr std::uint32_t kShutDownWaitMs = 6000;

}  // namespace

void InitialiseModules() {
  ResetMagazineIndex();
  ResetMusicPlayer();
  vga::ResetFontBuffer();
  console::Initialise();
  vga::InitialisePalette();
  vga::InitialiseVideoMode();
  vga::CheckPackedTrailer();
}

void StartUp() {
  console::ClearScreen();
  vga::LoadFont(DataFilePath(FontFileName), FontGlyphHeight);
  console::WriteLine("Inicializando  \xFE KORMALINTA \xFE .....");
  ReadIndex(IndexFileName);
  vga::FadeOut(kFadeStepDelayMs);

  if (LoadModule(DataFilePath(MagazineIndex.musicModule))) StartMusic();

  vga::packedResources.ResourceName[1] = DataFilePath(MagazineIndex.introPicture).view();
  vga::packedResources.ResourceCount = 1;
  vga::SetGraphicsMode();
  vga::LoadPicture(1, platform::kGraphicsSegment, true);
  console::Delay(kIntroPictureMs);
  vga::SetTextMode();
  platform::BiosSetCursorShape(0x26, 0x07);  // bit 5 of the start: hidden
  vga::LoadFont(DataFilePath(FontFileName), FontGlyphHeight);
}

void ContentsLoop() {
  std::int16_t result;
  do {
    result = ShowContents();
    if (result > 0) ViewArticle(MagazineIndex.articles[static_cast<std::size_t>(result)].fileName);
  } while (result != -1);
}

void ShutDown() {
  console::SetTextColour(7);
  console::SetBackgroundColour(0);
  FadeMusic();
  console::Delay(kShutDownWaitMs);
  ReleaseMusic();
  console::ClearScreen();
  vga::SetTextMode();
  console::WriteLine("KORMALINTA #2");
  console::WriteLine("\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA");
  platform::BiosSetCursorShape(5, 6);
}

void RunMagazine() {
  InitialiseModules();
  StartUp();
  ContentsLoop();
  ShutDown();
}

}  // namespace reader
