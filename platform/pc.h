// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC: every piece of state the platform keeps, in one object with one
// reset. The free functions the programs call (Vga(), Keyboard(), console::,
// GetMem, the timer) work on the one instance ThePc().
#include <atomic>
#include <memory>

#include "platform/console.h"
#include "platform/frame_tracker.h"
#include "platform/heap.h"
#include "platform/host_link.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/music_status.h"
#include "platform/timer.h"
#include "platform/vga_state.h"

namespace platform {

// What a resident program (the music player) keeps in the PC's memory:
// made at its first use, gone at the next boot.
struct ResidentProgram {
  virtual ~ResidentProgram() = default;
};

struct Pc {
  // Everything to its power-on state, the video BIOS in mode 3, `host` attached.
  void Boot(const MachineConfig& machine_config, HostLink* link);

  MachineConfig config;
  HostLink* host = nullptr;
  VgaState vga;
  FrameTracker frames;  // what the host last showed of `vga`
  KeyboardBuffer keyboard;
  console::ConsoleState console;
  HeapState heap;
  TimerState timer;
  std::atomic<MusicStatus> music_status{MusicStatus::kEmpty};
  std::unique_ptr<ResidentProgram> resident;  // under InterruptLock()
};

Pc& ThePc();

}  // namespace platform
