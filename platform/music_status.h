// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader's music player reports its state here, so that a host can show
// or record it (snapshots).
namespace platform {

enum class MusicStatus { kEmpty, kLoaded, kPlaying, kFading, kReleased };

void ReportMusicStatus(MusicStatus status);
MusicStatus CurrentMusicStatus();
const char* MusicStatusName(MusicStatus status);  // "empty", "loaded", ...

}  // namespace platform
