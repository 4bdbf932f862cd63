// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pc.h"

#include <mutex>

#include "platform/timer.h"
#include "platform/video_bios.h"

namespace platform {

Pc& ThePc() {
  static Pc pc;
  return pc;
}

void Pc::Boot(const MachineConfig& machine_config, HostLink* link) {
  config = machine_config;
  host = link;
  timer.Reset();
  heap.Reset(config.heap_bytes);
  keyboard.Clear();
  console = console::ConsoleState{};
  music_status = MusicStatus::kEmpty;
  vga = PowerOnVga();
  frames.Reset();
  // No tick or sound callback is inside the resident program meanwhile.
  std::lock_guard guard(InterruptLock());
  resident.reset();
}

VgaState& Vga() {
  return ThePc().vga;
}

KeyboardBuffer& Keyboard() {
  return ThePc().keyboard;
}

HostLink& Host() {
  return *ThePc().host;
}

const MachineConfig& Config() {
  return ThePc().config;
}

}  // namespace platform
