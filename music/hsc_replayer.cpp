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

void HscReplayer::PlayRow() {
  if (fade_in_ > 0) --fade_in_;

  const HscSong::Step step = song_->Resolve(position_);
  position_ = step.position;
  for (int ch = 0; ch < 9; ++ch) {
    const HscSong::Cell cell = song_->CellAt(step.pattern, row_, ch);
    std::uint8_t note = cell.note;
    const std::uint8_t effect = cell.effect;
    Channel& channel = channels_[ch];

    if (note & kSetInstrument) {
      // A number beyond the 128 instruments changes nothing.
      if (effect < kInstruments) SetInstrument(ch, effect);
      continue;
    }
    const std::uint8_t argument = effect & 0x0F;
    const Instrument& ins = song_->instrument(channel.instrument);
    const int op = kOperator[ch];
    if (note) channel.slide = 0;

    switch (effect & 0xF0) {
      case 0x00:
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
        break;
      case kEffectSlideUp:
        channel.frequency = static_cast<std::uint16_t>(channel.frequency + argument);
        channel.slide = static_cast<std::int8_t>(channel.slide + argument);
        if (!note) SetFrequency(ch, channel.frequency);
        break;
      case kEffectSlideDown:
        channel.frequency = static_cast<std::uint16_t>(channel.frequency - argument);
        channel.slide = static_cast<std::int8_t>(channel.slide - argument);
        if (!note) SetFrequency(ch, channel.frequency);
        break;
      case kEffectFeedback:
        Write(0xC0 + ch, (ins[kConnection] & 1) + (argument << 1));
        break;
      case kEffectCarrierVolume:
        Write(0x43 + op, (argument << 2) | (ins[kCarrierLevel] & ~63));
        break;
      case kEffectModulatorVolume:
        Write(0x40 + op, (argument << 2) | (ins[kModulatorLevel] & ~63));
        break;
      case kEffectVolume:
        Write(0x43 + op, (argument << 2) | (ins[kCarrierLevel] & ~63));
        if (ins[kConnection] & 1) Write(0x40 + op, (argument << 2) | (ins[kModulatorLevel] & ~63));
        break;
      case kEffectPositionJump:
        ++pattern_break_;
        position_ = argument;
        break;
      case kEffectSpeed:
        speed_ = argument + 1u;
        break;
    }

    if (fade_in_ > 0) SetVolume(ch, fade_in_ * 2, fade_in_ * 2);

    if (!note) continue;
    --note;
    if (note == kNoteOff - 1 || (note / 12) & ~7) {  // key off
      block_[ch] &= ~0x20;
      Write(0xB0 + ch, block_[ch]);
      continue;
    }
    const std::uint8_t octave = static_cast<std::uint8_t>(((note / 12) & 7) << 2);
    const std::uint16_t frequency =
        static_cast<std::uint16_t>(kNoteFrequency[note % 12] + ins[kFineTune] + channel.slide);
    channel.frequency = frequency;
    // A drum channel plays through the rhythm register, never through its key bit.
    block_[ch] = (!drum_mode_ || ch < 6) ? (octave | 0x20) : octave;
    Write(0xB0 + ch, 0);
    SetFrequency(ch, frequency);
    if (drum_mode_) {
      switch (ch) {
        case 6:
          Write(0xBD, drums_ & ~0x10);
          drums_ |= 0x30;
          break;  // bass drum
        case 7:
          Write(0xBD, drums_ & ~0x01);
          drums_ |= 0x21;
          break;  // hi-hat
        case 8:
          Write(0xBD, drums_ & ~0x02);
          drums_ |= 0x22;
          break;  // cymbal
      }
      Write(0xBD, drums_);
    }
  }

  ++rows_played_;
  delay_ = speed_;
  if (pattern_break_) {
    pattern_break_ = 0;
    row_ = 0;
    position_ = static_cast<std::uint8_t>((position_ + 1) % kPositions);
  } else if (++row_ == kRows) {
    row_ = 0;
    position_ = static_cast<std::uint8_t>((position_ + 1) % kPositions);
  }
}

void HscReplayer::SetFrequency(int channel, std::uint16_t frequency) {
  block_[channel] = static_cast<std::uint8_t>((block_[channel] & ~3) | (frequency >> 8));
  Write(0xA0 + channel, frequency & 0xFF);
  Write(0xB0 + channel, block_[channel]);
}

void HscReplayer::SetVolume(int channel, int carrier, int modulator) {
  const Instrument& ins = song_->instrument(channels_[channel].instrument);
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
