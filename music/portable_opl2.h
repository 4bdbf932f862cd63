// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An OPL2 (YM3812) of our own, in portable C++: the emulator of builds that
// cannot link AdPlug's (the WebAssembly build: Debian ships AdPlug only as a
// native library). Nine two-operator channels and the rhythm mode, one
// output sample per 72 chip cycles (music::kSampleRate), mono.
#include <adplug/opl.h>

#include <array>
#include <cstdint>

namespace music {

class PortableOpl2 : public Copl {
 public:
  PortableOpl2();
  void write(int reg, int val) override;
  void init() override;
  void update(short* buf, int samples) override;

 private:
  struct Operator {
    // Registers.
    bool am = false, vib = false, egt = false, ksr = false;
    std::uint8_t mult = 0, ksl = 0, tl = 0, ar = 0, dr = 0, sl = 0, rr = 0, wave = 0;
    // State.
    enum class Stage { kAttack, kDecay, kSustain, kRelease } stage = Stage::kRelease;
    int level = 511;            // attenuation, 0.1875 dB steps, 0..511
    std::uint32_t phase = 0;    // 10.9 fixed point
    bool key = false;           // keyed by the channel or the rhythm register
    int out = 0, previous = 0;  // the last two outputs (feedback)
  };
  struct Channel {
    std::uint16_t fnum = 0;
    std::uint8_t block = 0;
    bool key = false;
    std::uint8_t feedback = 0;
    bool additive = false;
  };

  void KeyOperator(Operator& op, bool on);
  void StepEnvelope(Operator& op, const Channel& ch);
  std::uint32_t PhaseStep(const Operator& op, const Channel& ch) const;
  int Attenuation(const Operator& op, const Channel& ch) const;
  int Output(const Operator& op, int phase_index, int attenuation) const;
  int Sample();

  std::array<Operator, 18> ops_{};
  std::array<Channel, 9> channels_{};
  bool wave_select_ = false, note_select_ = false, deep_am_ = false, deep_vib_ = false;
  bool rhythm_ = false;
  std::uint8_t rhythm_keys_ = 0;
  std::uint32_t eg_counter_ = 0;
  std::uint32_t samples_ = 0;  // for the tremolo and vibrato clocks
  std::uint32_t noise_ = 1;
};

}  // namespace music
