// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/hsc_replayer.h"

#include <adplug/opl.h>

namespace music {

using namespace hsc;

namespace {

// Frequency numbers of the twelve notes of an octave, from C#.
constexpr std::array<std::uint16_t, 12> kNoteFrequency = {363, 385, 408, 432, 458, 485,
                                                          514, 544, 577, 611, 647, 686};
// The first (modulator) operator of each channel; the carrier is 3 above.
constexpr std::array<std::uint8_t, 9> kOperator = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                   0x0A, 0x10, 0x11, 0x12};

}  // namespace

void HscReplayer::Write(int reg, int value) {
  opl_->write(reg, value & 0xFF);
}

void HscReplayer::Start(const HscSong& song, Copl& opl) {
  *this = HscReplayer{};
  song_ = &song;
  opl_ = &opl;
  opl.init();
  Write(0x01, 0x20);  // waveform select on
  Write(0x08, 0x80);
  Write(0xBD, 0x00);
  for (int channel = 0; channel < 9; ++channel)
    SetInstrument(channel, static_cast<std::uint8_t>(channel));
}

void HscReplayer::Tick() {
  if (song_ == nullptr) return;
  if (--delay_ > 0) return;
  PlayRow();
}

// One row: each channel's cell in turn, then on to the next row.
void HscReplayer::PlayRow() {
  if (fade_in_ > 0) --fade_in_;
  const HscSong::Step step = song_->Resolve(position_);
  position_ = step.position;
  for (int channel = 0; channel < 9; ++channel)
    PlayCell(channel, song_->CellAt(step.pattern, row_, channel));
  delay_ = speed_;
  AdvanceRow();
}

// An instrument cell sets the channel's instrument and nothing else; any
// other cell runs its effect, the fade-in's volume, then its note.
void HscReplayer::PlayCell(int channel, const HscSong::Cell& cell) {
  if (cell.note & kSetInstrument) {
    // A number beyond the 128 instruments changes nothing.
    if (cell.effect < kInstruments) SetInstrument(channel, cell.effect);
    return;
  }
  const bool note = cell.note != 0;
  if (note) channels_[channel].slide = 0;
  RunEffect(channel, cell.effect, note);
  if (fade_in_ > 0) SetVolume(channel, fade_in_ * 2, fade_in_ * 2);
  if (note) PlayNote(channel, static_cast<std::uint8_t>(cell.note - 1));
}

// The high digit of the effect byte selects the effect, the low one is its
// argument.
void HscReplayer::RunEffect(int channel, std::uint8_t effect, bool note) {
  const std::uint8_t argument = effect & 0x0F;
  switch (effect & 0xF0) {
    case 0x00:
      RunSongEffect(argument);
      break;
    case kEffectSlideUp:
      Slide(channel, argument, note);
      break;
    case kEffectSlideDown:
      Slide(channel, -argument, note);
      break;
    case kEffectFeedback:
      SetFeedback(channel, argument);
      break;
    case kEffectCarrierVolume:
      SetCarrierLevel(channel, argument);
      break;
    case kEffectModulatorVolume:
      SetModulatorLevel(channel, argument);
      break;
    case kEffectVolume:
      SetCarrierLevel(channel, argument);
      if (InstrumentOf(channel)[kConnection] & 1) SetModulatorLevel(channel, argument);
      break;
    case kEffectPositionJump:
      ++pattern_break_;
      position_ = argument;
      break;
    case kEffectSpeed:
      speed_ = argument + 1u;
      break;
  }
}

// Effects 00h-0Fh: pattern break, fade-in, drums on and off.
void HscReplayer::RunSongEffect(std::uint8_t argument) {
  switch (argument) {
    case kEffectPatternBreak:
      ++pattern_break_;
      break;
    case kEffectFadeIn:
      fade_in_ = 31;
      break;
    case kEffectDrumsOn:
      drum_mode_ = true;
      break;
    case kEffectDrumsOff:
      drum_mode_ = false;
      break;
  }
}

// The frequency moves by `delta` at once, unless a note of this row sets it.
void HscReplayer::Slide(int channel, int delta, bool note) {
  Channel& c = channels_[channel];
  c.frequency = static_cast<std::uint16_t>(c.frequency + delta);
  c.slide = static_cast<std::int8_t>(c.slide + delta);
  if (!note) SetFrequency(channel, c.frequency);
}

// Register C0h+: the instrument's connection with feedback `level`.
void HscReplayer::SetFeedback(int channel, std::uint8_t level) {
  Write(0xC0 + channel, (InstrumentOf(channel)[kConnection] & 1) + (level << 1));
}

// Registers 40h+ of the carrier and the modulator: attenuation `level` times
// four, over the instrument's key scaling.
void HscReplayer::SetCarrierLevel(int channel, std::uint8_t level) {
  Write(0x43 + kOperator[channel], (level << 2) | (InstrumentOf(channel)[kCarrierLevel] & ~63));
}

void HscReplayer::SetModulatorLevel(int channel, std::uint8_t level) {
  Write(0x40 + kOperator[channel], (level << 2) | (InstrumentOf(channel)[kModulatorLevel] & ~63));
}

// Note 0 is C# of octave 0; the note-off value, or one past octave 7, keys
// the channel off.
void HscReplayer::PlayNote(int channel, std::uint8_t note) {
  if (note == kNoteOff - 1 || (note / 12) & ~7) {
    KeyOff(channel);
    return;
  }
  Channel& c = channels_[channel];
  const std::uint8_t octave = static_cast<std::uint8_t>(((note / 12) & 7) << 2);
  const std::uint16_t frequency = static_cast<std::uint16_t>(
      kNoteFrequency[note % 12] + InstrumentOf(channel)[kFineTune] + c.slide);
  c.frequency = frequency;
  // A drum channel plays through the rhythm register, never through its key bit.
  block_[channel] = (!drum_mode_ || channel < 6) ? (octave | 0x20) : octave;
  Write(0xB0 + channel, 0);
  SetFrequency(channel, frequency);
  if (drum_mode_) StrikeDrum(channel);
}

void HscReplayer::KeyOff(int channel) {
  block_[channel] &= ~0x20;
  Write(0xB0 + channel, block_[channel]);
}

// Register BDh: channels 6, 7 and 8 strike the bass drum, the hi-hat and the
// cymbal (their bit cleared first, so that each note strikes anew); a note
// of any channel writes the register again.
void HscReplayer::StrikeDrum(int channel) {
  switch (channel) {
    case 6:
      Write(0xBD, drums_ & ~0x10);
      drums_ |= 0x30;
      break;
    case 7:
      Write(0xBD, drums_ & ~0x01);
      drums_ |= 0x21;
      break;
    case 8:
      Write(0xBD, drums_ & ~0x02);
      drums_ |= 0x22;
      break;
  }
  Write(0xBD, drums_);
}

// Row 0 of the next order position after a pattern break or a position
// jump, or after the pattern's last row.
void HscReplayer::AdvanceRow() {
  if (pattern_break_) {
    pattern_break_ = 0;
  } else if (++row_ != kRows) {
    return;
  }
  row_ = 0;
  position_ = static_cast<std::uint8_t>((position_ + 1) % kPositions);
}

const Instrument& HscReplayer::InstrumentOf(int channel) const {
  return song_->instrument(channels_[channel].instrument);
}

void HscReplayer::SetFrequency(int channel, std::uint16_t frequency) {
  block_[channel] = static_cast<std::uint8_t>((block_[channel] & ~3) | (frequency >> 8));
  Write(0xA0 + channel, frequency & 0xFF);
  Write(0xB0 + channel, block_[channel]);
}

void HscReplayer::SetVolume(int channel, int carrier, int modulator) {
  const Instrument& ins = InstrumentOf(channel);
  const int op = kOperator[channel];
  Write(0x43 + op, carrier | (ins[kCarrierLevel] & ~63));
  if (ins[kConnection] & 1) {
    Write(0x40 + op, modulator | (ins[kModulatorLevel] & ~63));
  } else {
    Write(0x40 + op, ins[kModulatorLevel]);
  }
}

void HscReplayer::SetInstrument(int channel, std::uint8_t number) {
  const Instrument& ins = song_->instrument(number);
  const int op = kOperator[channel];
  channels_[channel].instrument = number % kInstruments;
  Write(0xB0 + channel, 0);  // the old note stops
  Write(0xC0 + channel, ins[kConnection]);
  Write(0x23 + op, ins[kCarrierChar]);
  Write(0x20 + op, ins[kModulatorChar]);
  Write(0x63 + op, ins[kCarrierAttack]);
  Write(0x60 + op, ins[kModulatorAttack]);
  Write(0x83 + op, ins[kCarrierSustain]);
  Write(0x80 + op, ins[kModulatorSustain]);
  Write(0xE3 + op, ins[kCarrierWave]);
  Write(0xE0 + op, ins[kModulatorWave]);
  SetVolume(channel, ins[kCarrierLevel] & 63, ins[kModulatorLevel] & 63);
}

}  // namespace music
