// The OPL chip of the web build, for now without an emulator: Debian ships
// AdPlug's emulators only as a native library, and no source of them is at
// hand to compile to WebAssembly. The replayer's register writes are taken
// and the chip stays silent; the player, its tick, fade and stop run as
// they do natively.
#include <adplug/opl.h>

#include <algorithm>

#include "music/opl_chip.h"

namespace music {

namespace {

class SilentOpl : public Copl {
 public:
  void write(int /*reg*/, int /*val*/) override {}
  void init() override {}
};

}  // namespace

OplChip::OplChip(OplEmulator emulator) : emulator_(emulator), opl_(std::make_unique<SilentOpl>()) {}

OplChip::~OplChip() = default;

void OplChip::Reset() {
  opl_->init();
}

void OplChip::Render(std::int16_t* out, std::size_t frames) {
  std::fill_n(out, frames, std::int16_t{0});
}

}  // namespace music
