// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC: every piece of state the platform keeps, in one object with one
// reset. Whoever starts a run owns its PC and hands it to the host; the free
// functions the programs call (Vga(), Keyboard(), console::, GetMem, the
// timer), as a DOS program calls its one machine's BIOS, work on ThePc():
// the PC booted last.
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
  Pc() = default;
  // A PC that goes while it is ThePc() leaves the built-in one in its place.
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // Everything to its power-on state, the video BIOS in mode 3, `host`
  // attached; from now on this is ThePc().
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

// The PC booted last (a built-in one until a PC of the caller's boots).
Pc& ThePc();

}  // namespace platform
