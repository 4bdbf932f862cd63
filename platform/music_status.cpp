#include "platform/music_status.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<MusicStatus> g_status{MusicStatus::kEmpty};
}

void ReportMusicStatus(MusicStatus status) {
  g_status = status;
}
MusicStatus CurrentMusicStatus() {
  return g_status;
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
