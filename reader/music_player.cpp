// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/music_player.h"

#include <optional>

#include "music/resident_player.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "platform/music_status.h"

namespace reader {

MusicPlayerRecord MusicPlayer;

namespace {

// Stops the player if it runs and frees the module memory, so that no block
// is lost when another module is loaded or none can be.
void DropModule() {
  if (MusicPlayer.playing || MusicPlayer.fading) {
    music::PlayerStop();
    MusicPlayer.playing = false;
    MusicPlayer.fading = false;
  }
  if (MusicPlayer.loaded) {
    platform::FreeMem(MusicPlayer.moduleMemory, MusicPlayer.size);
    MusicPlayer.moduleMemory = nullptr;
    MusicPlayer.loaded = false;
  }
}

bool NoModule() {
  platform::ReportMusicStatus(platform::MusicStatus::kEmpty);
  return false;
}

}  // namespace

void ResetMusicPlayer() {
  MusicPlayer = MusicPlayerRecord{};
}

bool LoadModule(std::string_view path) {
  int error = 0;
  std::optional<platform::DosFile> file;
  if (!path.empty()) file = platform::DosFile::TryOpen(path, &error);
  DropModule();
  if (!file) return NoModule();

  MusicPlayer.size = file->Size();
  // One heap block holds at most 65535 bytes; no module of this format is
  // larger.
  if (MusicPlayer.size > platform::kMaxBlockBytes || platform::MaxAvail() < MusicPlayer.size) {
    file->Close();
    return NoModule();
  }
  MusicPlayer.moduleMemory = static_cast<std::uint8_t*>(platform::GetMem(MusicPlayer.size));
  // A module that reads short (the file shrank) is no module: silent, as a
  // missing one.
  if (!file->TryReadExact(MusicPlayer.moduleMemory, MusicPlayer.size)) {
    platform::FreeMem(MusicPlayer.moduleMemory, MusicPlayer.size);
    MusicPlayer.moduleMemory = nullptr;
    file->Close();
    return NoModule();
  }
  MusicPlayer.loaded = true;
  file->Close();
  platform::ReportMusicStatus(platform::MusicStatus::kLoaded);
  return true;
}

void StartMusic() {
  // A fading module is not started again: fading is left only by ReleaseMusic.
  if (MusicPlayer.playing || MusicPlayer.fading || MusicPlayer.moduleMemory == nullptr) return;
  // From the module's beginning, driven by the timer tick; the tick handler
  // does not chain to the one it replaced.
  music::PlayerStart(MusicPlayer.moduleMemory, MusicPlayer.size);
  MusicPlayer.playing = true;
  platform::ReportMusicStatus(platform::MusicStatus::kPlaying);
}

void FadeMusic() {
  if (!MusicPlayer.playing) return;
  music::PlayerFade();
  MusicPlayer.fading = true;
  MusicPlayer.playing = false;
  platform::ReportMusicStatus(platform::MusicStatus::kFading);
}

void ReleaseMusic() {
  if (!MusicPlayer.playing && !MusicPlayer.fading && !MusicPlayer.loaded) return;
  DropModule();
  platform::ReportMusicStatus(platform::MusicStatus::kReleased);
}

}  // namespace reader
