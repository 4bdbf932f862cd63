// SPDX-License-Identifier: GPL-3.0-or-later
// The music module named by the index: loaded at start-up as the reader
// loads it, then played for a while to hear whether it sounds.
#include "platform/heap.h"
#include "reader/data_directory.h"
#include "reader/music_player.h"
#include "tools/magtool/base/data_file.h"
#include "tools/magtool/base/machine_session.h"
#include "tools/magtool/checks/checker.h"
#include "tools/magtool/formats/music_render.h"

namespace magtool {

void Checker::CheckMusic() {
  const std::string name = reader::MagazineIndex.musicModule.str();
  if (name.empty()) return;  // said with the index
  const std::string file = Shown(name);
  Boot();
  bool loaded = false;
  auto halt = RunGuarded([&] {
    reader::ResetMusicPlayer();
    loaded = reader::LoadModule(reader::DataFilePath(name).view());
    reader::ReleaseMusic();
  });
  if (halt) {
    Add(Level::kError, "runtime-error", file, 0,
        "magview stops with runtime error " + std::to_string(halt->exit_code) +
            " reading it: " + halt->detail,
        halt->exit_code, "start-up");
    return;
  }
  // Opened as the reader opens it: a named pipe or a device is refused, a
  // module over one memory block never read.
  const platform::ResolvedName module = DataFile(name);
  const std::optional<Bytes> bytes =
      loaded ? ReadResolved(module, platform::kMaxBlockBytes) : std::nullopt;
  if (!bytes) {
    Fail("music-not-loaded", file, 0,
         module.error != 0
             ? "the reader cannot open the module (" +
                   std::string(platform::DosErrorText(module.error)) + "): it runs silent"
         : module.size > platform::kMaxBlockBytes
             ? "the reader cannot load the module (" + std::to_string(module.size) +
                   " bytes; one memory block holds 65535): it runs silent"
             : "the reader cannot load the module: it runs silent");
    return;
  }
  TempDir temp;
  MusicRenderOptions render;
  render.seconds = options_.music_seconds;
  const MusicRenderResult result = RenderMusic(*bytes, temp.path() / "music.wav", render);
  if (result.loaded && result.silent) {
    Fail("music-silent", file, 0,
         "the player plays nothing in the first " +
             std::to_string(static_cast<int>(render.seconds)) +
             " seconds: the module does not load as music");
  }
}

}  // namespace magtool
