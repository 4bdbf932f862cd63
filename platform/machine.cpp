#include "platform/machine.h"

#include <unistd.h>

#include <system_error>

#include "platform/frame_tracker.h"
#include "platform/keyboard.h"
#include "platform/music_status.h"
#include "platform/timer.h"
#include "platform/video_bios.h"

namespace platform {

namespace {

MachineConfig g_config;
HostLink* g_host = nullptr;

}  // namespace

HostLink& Host() {
  return *g_host;
}

const MachineConfig& Config() {
  return g_config;
}

std::filesystem::path OwnExecutablePath() {
  if (!g_config.executable.empty()) return g_config.executable;
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("/proc/self/exe") : self;
}

void BootMachine(const MachineConfig& config, HostLink* host) {
  g_config = config;
  g_host = host;
  ResetTimer();
  ResetHeap(config.heap_bytes);
  Keyboard().Clear();
  ReportMusicStatus(MusicStatus::kEmpty);
  Vga() = VgaState{};
  BiosSetVideoMode(kModeText);
  ResetFrameTracker();
}

}  // namespace platform
