// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One emulated OPL2 and its sound: mono 16-bit samples at kSampleRate.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "music/opl_emulator.h"

class Copl;

namespace music {

class OplChip {
 public:
  explicit OplChip(OplEmulator emulator);
  ~OplChip();
  OplChip(const OplChip&) = delete;
  OplChip& operator=(const OplChip&) = delete;

  OplEmulator emulator() const { return emulator_; }
  // The register interface the replayer writes to.
  Copl& opl() { return *opl_; }
  // Power-on state: every register 0, no sound.
  void Reset();
  // The next `frames` samples of the chip's output.
  void Render(std::int16_t* out, std::size_t frames);

 private:
  OplEmulator emulator_;
  std::unique_ptr<Copl> opl_;
};

}  // namespace music
