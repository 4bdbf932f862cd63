// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/music_status.h"

#include "platform/pc.h"

namespace platform {

void ReportMusicStatus(MusicStatus status) {
  ThePc().music_status = status;
}
MusicStatus CurrentMusicStatus() {
  return ThePc().music_status;
}

const char* MusicStatusName(MusicStatus status) {
  switch (status) {
    case MusicStatus::kEmpty:
      return "empty";
    case MusicStatus::kLoaded:
      return "loaded";
    case MusicStatus::kPlaying:
      return "playing";
    case MusicStatus::kFading:
      return "fading";
    case MusicStatus::kReleased:
      return "released";
  }
  return "empty";
}

}  // namespace platform
