// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader's handle on the resident music player: the module file in a
// heap block, and the player started, faded out and stopped on it.
#include <cstdint>
#include <string_view>

namespace reader {

struct MusicPlayerRecord {
  std::uint8_t* moduleMemory;  // the whole module file, or nullptr
  bool loaded;
  std::uint32_t size;  // of the module file, in bytes
  bool playing;
  bool fading;
};

extern MusicPlayerRecord MusicPlayer;

// Empties `MusicPlayer`, as at program start.
void ResetMusicPlayer();

// Reads the module file `path` whole into memory. False (and no module) for
// an empty path, a file that cannot be opened, or one that does not fit one
// heap block or the largest free block; an earlier module is stopped and
// freed first. A read error after the open is a run-time error.
bool LoadModule(std::string_view path);

// Starts the player on the module in memory, unless it plays or fades already.
void StartMusic();

// Lets the playing music fade to silence; the player runs on silently.
void FadeMusic();

// Stops the player (tick handler removed, chip silenced) and frees the module.
void ReleaseMusic();

}  // namespace reader
