// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/portable_opl2.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

// The chip's two ROMs, as the formulas they hold: a quarter sine as
// attenuation (-log2 of the sine, 8 fraction bits), and the power of two
// that turns attenuation back into amplitude (10 bits).
struct Tables {
  std::array<std::uint16_t, 256> log_sin{};
  std::array<std::uint16_t, 256> exp{};
  Tables() {
    for (int i = 0; i < 256; ++i) {
      const double s = std::sin((i + 0.5) * 3.14159265358979323846 / 512.0);
      log_sin[i] = static_cast<std::uint16_t>(std::lround(-std::log2(s) * 256.0));
      exp[i] = static_cast<std::uint16_t>(std::lround((std::exp2(i / 256.0) - 1.0) * 1024.0));
    }
  }
};

const Tables& Rom() {
  static const Tables kTables;
  return kTables;
}

// Twice the frequency multiplier of each MULT value.
constexpr std::uint8_t kMultiplier[16] = {1,  2,  4,  6,  8,  10, 12, 14,
                                          16, 18, 20, 20, 24, 24, 30, 30};
// Key scale level by the top four bits of the F-number.
constexpr std::uint8_t kKslRom[16] = {0,  32, 40, 45, 48, 51, 53, 55,
                                      56, 58, 59, 60, 61, 62, 63, 64};
constexpr std::uint8_t kKslShift[4] = {8, 1, 2, 0};

// Envelope increments: a row of eight steps for each rate's fraction, as the
// envelope counter cycles through them.
constexpr std::uint8_t kEgSteps[15][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2},
    {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {8, 8, 8, 8, 8, 8, 8, 8}, {0, 0, 0, 0, 0, 0, 0, 0},
};

// Operator number of register offsets 00h-15h (-1: none).
constexpr int kSlotOfOffset[22] = {0, 1,  2,  3,  4,  5,  -1, -1, 6,  7,  8,
                                   9, 10, 11, -1, -1, 12, 13, 14, 15, 16, 17};

// Channel of operator s.
int ChannelOf(int s) {
  return s / 6 * 3 + s % 3;
}

}  // namespace

PortableOpl2::PortableOpl2() {
  currType = TYPE_OPL2;
  PortableOpl2::init();  // this class's own: a constructor calls no override
}

void PortableOpl2::init() {
  ops_ = {};
  channels_ = {};
  wave_select_ = note_select_ = deep_am_ = deep_vib_ = rhythm_ = false;
  rhythm_keys_ = 0;
  eg_counter_ = 0;
  samples_ = 0;
  noise_ = 1;
  Rom();
}

void PortableOpl2::KeyOperator(Operator& op, bool on) {
  if (on && !op.key) {
    op.stage = Operator::Stage::kAttack;
    op.phase = 0;
  } else if (!on && op.key) {
    op.stage = Operator::Stage::kRelease;
  }
  op.key = on;
}

void PortableOpl2::write(int reg, int val) {
  reg &= 0xFF;
  val &= 0xFF;
  const int group = reg & 0xE0;
  if (reg == 0x01) {
    wave_select_ = val & 0x20;
  } else if (reg == 0x08) {
    note_select_ = val & 0x40;
  } else if (reg == 0xBD) {
    deep_am_ = val & 0x80;
    deep_vib_ = val & 0x40;
    rhythm_ = val & 0x20;
    rhythm_keys_ = rhythm_ ? static_cast<std::uint8_t>(val & 0x1F) : 0;
    // Bass drum: both operators of channel 6; hi-hat 13, tom 14, snare 16,
    // cymbal 17; a key from the channel's own bit holds them too.
    auto key = [&](int s, bool drum) { KeyOperator(ops_[s], drum || channels_[ChannelOf(s)].key); };
    key(12, rhythm_keys_ & 0x10);
    key(15, rhythm_keys_ & 0x10);
    key(13, rhythm_keys_ & 0x01);
    key(16, rhythm_keys_ & 0x08);
    key(14, rhythm_keys_ & 0x04);
    key(17, rhythm_keys_ & 0x02);
  } else if ((group >= 0x20 && group <= 0x80) || group == 0xE0) {
    const int offset = reg & 0x1F;
    if (offset >= 22 || kSlotOfOffset[offset] < 0) return;
    Operator& op = ops_[static_cast<std::size_t>(kSlotOfOffset[offset])];
    switch (group) {
      case 0x20:
        op.am = val & 0x80;
        op.vib = val & 0x40;
        op.egt = val & 0x20;
        op.ksr = val & 0x10;
        op.mult = static_cast<std::uint8_t>(val & 0x0F);
        break;
      case 0x40:
        op.ksl = static_cast<std::uint8_t>(val >> 6);
        op.tl = static_cast<std::uint8_t>(val & 0x3F);
        break;
      case 0x60:
        op.ar = static_cast<std::uint8_t>(val >> 4);
        op.dr = static_cast<std::uint8_t>(val & 0x0F);
        break;
      case 0x80:
        op.sl = static_cast<std::uint8_t>(val >> 4);
        op.rr = static_cast<std::uint8_t>(val & 0x0F);
        break;
      case 0xE0:
        op.wave = static_cast<std::uint8_t>(val & 0x03);
        break;
    }
  } else if (reg >= 0xA0 && reg <= 0xA8) {
    Channel& ch = channels_[static_cast<std::size_t>(reg - 0xA0)];
    ch.fnum = static_cast<std::uint16_t>((ch.fnum & 0x300) | val);
  } else if (reg >= 0xB0 && reg <= 0xB8) {
    const int c = reg - 0xB0;
    Channel& ch = channels_[static_cast<std::size_t>(c)];
    ch.fnum = static_cast<std::uint16_t>((ch.fnum & 0xFF) | ((val & 0x03) << 8));
    ch.block = static_cast<std::uint8_t>((val >> 2) & 7);
    ch.key = val & 0x20;
    const int first = c / 3 * 6 + c % 3;
    const bool drum_bit_mod =
        rhythm_ && ((c == 6 && (rhythm_keys_ & 0x10)) || (c == 7 && (rhythm_keys_ & 0x01)) ||
                    (c == 8 && (rhythm_keys_ & 0x04)));
    const bool drum_bit_car =
        rhythm_ && ((c == 6 && (rhythm_keys_ & 0x10)) || (c == 7 && (rhythm_keys_ & 0x08)) ||
                    (c == 8 && (rhythm_keys_ & 0x02)));
    KeyOperator(ops_[static_cast<std::size_t>(first)], ch.key || drum_bit_mod);
    KeyOperator(ops_[static_cast<std::size_t>(first) + 3], ch.key || drum_bit_car);
  } else if (reg >= 0xC0 && reg <= 0xC8) {
    Channel& ch = channels_[static_cast<std::size_t>(reg - 0xC0)];
    ch.feedback = static_cast<std::uint8_t>((val >> 1) & 7);
    ch.additive = val & 1;
  }
}

std::uint32_t PortableOpl2::PhaseStep(const Operator& op, const Channel& ch) const {
  int fnum = ch.fnum;
  if (op.vib) {
    // Eight vibrato steps of 1024 samples: 0, +half, +full, +half, 0, -half, ...
    const int position = static_cast<int>(samples_ >> 10) & 7;
    int range = (fnum >> 7) & 7;
    if (!(position & 3)) {
      range = 0;
    } else if (position & 1) {
      range >>= 1;
    }
    if (!deep_vib_) range >>= 1;
    fnum += (position & 4) ? -range : range;
  }
  const std::uint32_t base = (static_cast<std::uint32_t>(fnum) << ch.block) >> 1;
  return (base * kMultiplier[op.mult]) >> 1;
}

int PortableOpl2::Attenuation(const Operator& op, const Channel& ch) const {
  int ksl = (kKslRom[ch.fnum >> 6] << 2) - ((8 - ch.block) << 5);
  if (ksl < 0) ksl = 0;
  int a = op.level + (op.tl << 2) + (ksl >> kKslShift[op.ksl]);
  if (op.am) {
    // A triangle of 210 steps of 64 samples, 0..105, quartered (4.8 dB) or
    // sixteenth (1.2 dB).
    const int position = static_cast<int>((samples_ >> 6) % 210);
    const int tremolo = position < 105 ? position : 210 - position;
    a += tremolo >> (deep_am_ ? 2 : 4);
  }
  return std::min(a, 511);
}

int PortableOpl2::Output(const Operator& op, int phase_index, int attenuation) const {
  const Tables& rom = Rom();
  const int wave = wave_select_ ? op.wave : 0;
  phase_index &= 0x3FF;
  const bool second_half = phase_index & 0x200;
  if (wave == 1 && second_half) return 0;
  if (wave == 3 && (phase_index & 0x100)) return 0;
  int index = phase_index & 0xFF;
  if (phase_index & 0x100) index = 255 - index;  // the falling quarter
  const int level = rom.log_sin[static_cast<std::size_t>(index)] + (attenuation << 3);
  const int shift = level >> 8;
  int amplitude =
      shift > 12
          ? 0
          : (((rom.exp[static_cast<std::size_t>(255 - (level & 0xFF))] | 0x400) << 1) >> shift);
  const bool negative = wave == 0 && second_half;
  return negative ? -amplitude - 1 : amplitude;
}

void PortableOpl2::StepEnvelope(Operator& op, const Channel& ch) {
  int rate_register = 0;
  switch (op.stage) {
    case Operator::Stage::kAttack:
      rate_register = op.ar;
      break;
    case Operator::Stage::kDecay:
      rate_register = op.dr;
      break;
    case Operator::Stage::kSustain:
      if (op.egt) return;  // held while the key is down
      rate_register = op.rr;
      break;
    case Operator::Stage::kRelease:
      rate_register = op.rr;
      break;
  }
  if (rate_register == 0) return;
  const int ksv = (ch.block << 1) | ((ch.fnum >> (note_select_ ? 8 : 9)) & 1);
  const int rate = std::min(63, (rate_register << 2) + (op.ksr ? ksv : ksv >> 2));
  if (op.stage == Operator::Stage::kAttack && rate >= 60) {
    op.level = 0;
    op.stage = Operator::Stage::kDecay;
    return;
  }
  const int shift = rate < 52 ? 12 - (rate >> 2) : 0;
  if (eg_counter_ & ((1u << shift) - 1)) return;
  const int row = rate < 52 ? (rate & 3) : rate < 60 ? 4 + (rate - 52) : 12;
  const int step = kEgSteps[row][(eg_counter_ >> shift) & 7];
  if (op.stage == Operator::Stage::kAttack) {
    op.level += (~op.level * step) >> 3;
    if (op.level <= 0) {
      op.level = 0;
      op.stage = Operator::Stage::kDecay;
    }
    return;
  }
  op.level = std::min(511, op.level + step);
  const int sustain = op.sl == 15 ? 0x1F0 : op.sl << 4;
  if (op.stage == Operator::Stage::kDecay && op.level >= sustain) {
    op.level = sustain;
    op.stage = Operator::Stage::kSustain;
  }
}

int PortableOpl2::Sample() {
  // The noise of the rhythm instruments: a 23-bit shift register.
  const std::uint32_t bit = ((noise_ >> 14) ^ noise_) & 1;
  noise_ = (noise_ >> 1) | (bit << 22);

  for (int s = 0; s < 18; ++s) {
    Operator& op = ops_[static_cast<std::size_t>(s)];
    StepEnvelope(op, channels_[static_cast<std::size_t>(ChannelOf(s))]);
  }

  int mix = 0;
  for (int c = 0; c < 9; ++c) {
    Channel& ch = channels_[static_cast<std::size_t>(c)];
    const int first = c / 3 * 6 + c % 3;
    Operator& mod = ops_[static_cast<std::size_t>(first)];
    Operator& car = ops_[static_cast<std::size_t>(first) + 3];
    const int mod_phase = static_cast<int>(mod.phase >> 9);
    const int car_phase = static_cast<int>(car.phase >> 9);
    if (rhythm_ && c >= 7) {
      // Hi-hat and snare (channel 7), tom and cymbal (channel 8), from the
      // phases of operators 13 and 17 and the noise.
      const int p13 = static_cast<int>(ops_[13].phase >> 9),
                p17 = static_cast<int>(ops_[17].phase >> 9);
      const int xor_bit = (((p13 >> 2) ^ (p13 >> 7)) & 1) | (((p13 >> 3) ^ (p17 >> 5)) & 1) |
                          (((p17 >> 3) ^ (p17 >> 5)) & 1);
      const int noise = static_cast<int>(noise_ & 1);
      if (c == 7) {
        const int hh = (xor_bit << 9) | ((xor_bit ^ noise) ? 0xD0 : 0x34);
        const int bit8 = (p13 >> 8) & 1;
        const int sd = (bit8 << 9) | ((bit8 ^ noise) << 8);
        mix += 2 * (Output(mod, hh, Attenuation(mod, ch)) + Output(car, sd, Attenuation(car, ch)));
      } else {
        const int tc = (xor_bit << 9) | 0x80;
        mix += 2 * (Output(mod, mod_phase, Attenuation(mod, ch)) +
                    Output(car, tc, Attenuation(car, ch)));
      }
      mod.previous = mod.out;
      mod.out = 0;
    } else {
      const int feedback = ch.feedback ? (mod.out + mod.previous) >> (9 - ch.feedback) : 0;
      const int m = Output(mod, mod_phase + feedback, Attenuation(mod, ch));
      mod.previous = mod.out;
      mod.out = m;
      const int carrier = Output(car, car_phase + (ch.additive ? 0 : m), Attenuation(car, ch));
      const int channel_out = ch.additive ? m + carrier : carrier;
      mix += (rhythm_ && c == 6) ? 2 * carrier : channel_out;
    }
    mod.phase += PhaseStep(mod, ch);
    car.phase += PhaseStep(car, ch);
  }
  ++eg_counter_;
  ++samples_;
  return std::clamp(mix, -32768, 32767);
}

void PortableOpl2::update(short* buf, int samples) {
  for (int i = 0; i < samples; ++i) buf[i] = static_cast<short>(Sample());
}

}  // namespace music
