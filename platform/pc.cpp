// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pc.h"

#include <mutex>

#include "platform/timer.h"
#include "platform/video_bios.h"

namespace platform {

namespace {

Pc& BuiltInPc() {
  static Pc pc;
  return pc;
}

// The sound device's thread reads it (the timer tick) while the program runs.
std::atomic<Pc*> g_booted{nullptr};

}  // namespace

Pc& ThePc() {
  Pc* booted = g_booted.load();
  return booted ? *booted : BuiltInPc();
}

Pc::~Pc() {
  Pc* self = this;
  g_booted.compare_exchange_strong(self, nullptr);
}

void Pc::Boot(const MachineConfig& machine_config, HostLink* link) {
  g_booted = this;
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
  std::lock_guard guard(timer.interrupt_lock);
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
