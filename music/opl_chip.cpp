// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/opl_chip.h"

#include <algorithm>
#include <array>

#include "music/portable_opl2.h"

// AdPlug's emulators come as a native library. The web edition compiles
// Nuked and its wrapper from AdPlug's source (music/CMakeLists.txt): it has
// that one and the portable one.
#include <adplug/nemuopl.h>
#ifndef KORMALINTA_ADPLUG_NUKED_ONLY
#include <adplug/emuopl.h>
#include <adplug/wemuopl.h>
#endif

namespace music {

namespace {

// Where only Nuked of AdPlug's is built in, the others are the default.
OplEmulator Available(OplEmulator emulator) {
#ifdef KORMALINTA_ADPLUG_NUKED_ONLY
  if (emulator != OplEmulator::kPortable) return OplEmulator::kNuked;
#endif
  return emulator;
}

std::unique_ptr<Copl> MakeEmulator(OplEmulator emulator) {
  switch (emulator) {
#ifndef KORMALINTA_ADPLUG_NUKED_ONLY
    case OplEmulator::kDosBox:
      return std::make_unique<CWemuopl>(kSampleRate, true, false);
    case OplEmulator::kMame:
      return std::make_unique<CEmuopl>(kSampleRate, true, false);
#endif
    case OplEmulator::kPortable:
      return std::make_unique<PortableOpl2>();
    default:
      break;
  }
  return std::make_unique<CNemuopl>(kSampleRate);
}

}  // namespace

OplChip::OplChip(OplEmulator emulator)
    : emulator_(Available(emulator)), opl_(MakeEmulator(emulator_)) {}

OplChip::~OplChip() = default;

void OplChip::Reset() {
  opl_->init();
}

void OplChip::Render(std::int16_t* out, std::size_t frames) {
  if (emulator_ != OplEmulator::kNuked) {
    while (frames > 0) {
      const int n = static_cast<int>(std::min<std::size_t>(frames, 4096));
      opl_->update(out, n);
      out += n;
      frames -= static_cast<std::size_t>(n);
    }
    return;
  }
  // Nuked OPL3 always gives left and right. In OPL2 mode both carry all
  // nine channels (each sampled at its own point of the chip's cycle), so
  // the left one stands for the OPL2's single output.
  std::array<std::int16_t, 2 * 512> stereo;
  while (frames > 0) {
    const std::size_t n = std::min<std::size_t>(frames, stereo.size() / 2);
    opl_->update(stereo.data(), static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) out[i] = stereo[2 * i];
    out += n;
    frames -= n;
  }
}

}  // namespace music
