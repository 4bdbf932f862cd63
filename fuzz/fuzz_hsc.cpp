// SPDX-License-Identifier: GPL-3.0-or-later
// An HSC module as the reader hands it to the player: the module checked and
// played for thousands of ticks on a chip that accepts only OPL2 registers
// and byte values, then the resident player started on it, ticked, rendered,
// faded and stopped. The module sits in a block of exactly its size, so any
// read past its end is caught.
#include <adplug/opl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "music/hsc_replayer.h"
#include "music/hsc_song.h"
#include "music/resident_player.h"
#include "platform/pc.h"

namespace {

class CheckingOpl : public Copl {
 public:
  void write(int reg, int val) override {
    if (reg < 0x01 || reg > 0xF5 || val < 0 || val > 0xFF) std::abort();
  }
  void init() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(block.get(), data, size);

  music::HscSong song;
  if (song.Load(block.get(), size)) {
    CheckingOpl chip;
    music::HscReplayer replayer;
    replayer.Start(song, chip);
    for (int tick = 0; tick < 4000; ++tick) replayer.Tick();
    if (song.Resolve(replayer.position()).pattern >= song.patterns()) std::abort();
  }

  // The resident player: a few samples while it plays and while it fades
  // show that rendering copes with the chip state; more would only cost the
  // emulator's time. Once stopped, a whole buffer must be silent.
  platform::ThePc().timer.Reset();
  music::PlayerStart(block.get(), static_cast<std::uint32_t>(size));
  std::int16_t samples[256];
  platform::RunTimerUntil(200000);  // 3 ticks
  music::PlayerRender(samples, 16);
  music::PlayerFade();
  platform::RunTimerUntil(400000);
  music::PlayerRender(samples, 16);
  music::PlayerStop();
  music::PlayerRender(samples, 256);
  for (std::int16_t s : samples) {
    if (s != 0) std::abort();  // stopped is silent
  }
  return 0;
}
