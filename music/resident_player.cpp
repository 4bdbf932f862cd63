// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/resident_player.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "music/hsc_replayer.h"
#include "music/hsc_song.h"
#include "music/opl_chip.h"
#include "platform/pc.h"
#include "platform/timer.h"

namespace music {

namespace {

constexpr int kFullVolume = 63;

// Everything the player keeps, resident in the PC (a boot clears it); the
// tick handler and the four functions share it under the interrupt lock.
// The emulator is the machine's choice (its configuration).
struct PlayerState : platform::ResidentProgram {
  std::unique_ptr<OplChip> chip;  // made at the first start; kept, reset at a stop
  HscSong song;                   // a view on the caller's module
  HscReplayer replayer;
  bool started = false;  // between function 0 and function 2
  bool fading = false;
  int volume = kFullVolume;
};

PlayerState& State() {
  std::unique_ptr<platform::ResidentProgram>& resident = platform::ThePc().resident;
  if (!resident) resident = std::make_unique<PlayerState>();
  return static_cast<PlayerState&>(*resident);
}

void OnTick() {
  PlayerState& s = State();
  if (s.fading && s.volume > 0) --s.volume;
  s.replayer.Tick();
}

}  // namespace

void PlayerStart(const std::uint8_t* module, std::uint32_t size) {
  std::lock_guard guard(platform::InterruptLock());
  PlayerState& s = State();
  s.replayer.Stop();
  const OplEmulator emulator = platform::Config().opl;
  if (!s.chip || s.chip->emulator() != emulator) s.chip = std::make_unique<OplChip>(emulator);
  s.chip->Reset();
  if (s.song.Load(module, size)) s.replayer.Start(s.song, s.chip->opl());
  s.started = true;
  s.fading = false;
  s.volume = kFullVolume;
  platform::SetUserTickHandler(&OnTick);
}

void PlayerStop() {
  std::lock_guard guard(platform::InterruptLock());
  PlayerState& s = State();
  platform::SetUserTickHandler(nullptr);
  s.replayer.Stop();
  s.song.Clear();
  if (s.chip) s.chip->Reset();
  s.started = false;
  s.fading = false;
  s.volume = kFullVolume;
}

void PlayerFade() {
  std::lock_guard guard(platform::InterruptLock());
  State().fading = true;
}

int PlayerVolume() {
  std::lock_guard guard(platform::InterruptLock());
  return State().volume;
}

void SelectEmulator(OplEmulator emulator) {
  std::lock_guard guard(platform::InterruptLock());
  platform::ThePc().config.opl = emulator;
}

OplEmulator SelectedEmulator() {
  std::lock_guard guard(platform::InterruptLock());
  return platform::Config().opl;
}

void PlayerRender(std::int16_t* out, std::size_t frames) {
  std::lock_guard guard(platform::InterruptLock());
  PlayerState& s = State();
  // Nothing sounds without a playable module, or once the fade is down to 0.
  if (!s.started || !s.replayer.running() || s.volume == 0) {
    std::fill_n(out, frames, std::int16_t{0});
    return;
  }
  s.chip->Render(out, frames);
  if (s.volume < kFullVolume) {
    for (std::size_t i = 0; i < frames; ++i)
      out[i] = static_cast<std::int16_t>(out[i] * s.volume / kFullVolume);
  }
}

}  // namespace music
