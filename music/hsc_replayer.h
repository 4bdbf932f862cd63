// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays an HscSong on an OPL2: one call of Tick per timer tick (18.2 Hz)
// writes the chip's registers for the rows due. Register for register it
// writes what AdPlug's HSC player writes for a module that player loads
// soundly (a test compares the two), but every table it reads is the
// checked HscSong: a row every `speed` ticks (2 at the start), the order
// list followed through its jumps and begun again after its end, for ever.
#include <array>
#include <cstdint>

#include "music/hsc_song.h"

class Copl;

namespace music {

class HscReplayer {
 public:
  // Resets `opl` and sets up the song's start: the channels get instruments
  // 0 to 8. Both must outlive the replayer's use (Stop or another Start).
  void Start(const HscSong& song, Copl& opl);
  void Stop() { *this = HscReplayer{}; }
  bool running() const { return song_ != nullptr; }

  void Tick();

  // Where play is: the order position and the row that the next row step
  // plays.
  std::uint8_t position() const { return position_; }
  std::uint8_t row() const { return row_; }

 private:
  struct Channel {
    std::uint8_t instrument = 0;
    std::int8_t slide = 0;        // frequency offset of the slides since the last note
    std::uint16_t frequency = 0;  // frequency number as last set
  };

  void Write(int reg, int value);

  // A row step, and what each cell drives.
  void PlayRow();
  void PlayCell(int channel, const HscSong::Cell& cell);
  void RunEffect(int channel, std::uint8_t effect, bool note);
  void RunSongEffect(std::uint8_t argument);
  void Slide(int channel, int delta, bool note);
  void SetFeedback(int channel, std::uint8_t level);
  void SetCarrierLevel(int channel, std::uint8_t level);
  void SetModulatorLevel(int channel, std::uint8_t level);
  void PlayNote(int channel, std::uint8_t note);
  void KeyOff(int channel);
  void StrikeDrum(int channel);
  void AdvanceRow();

  // The chip's registers of a channel.
  void SetFrequency(int channel, std::uint16_t frequency);
  void SetVolume(int channel, int carrier, int modulator);
  void SetInstrument(int channel, std::uint8_t number);
  const hsc::Instrument& InstrumentOf(int channel) const;

  const HscSong* song_ = nullptr;
  Copl* opl_ = nullptr;
  std::array<Channel, 9> channels_{};
  std::array<std::uint8_t, 9>
      block_{};  // register B0h+ of each channel: key, block, frequency high
  std::uint8_t position_ = 0;
  std::uint8_t row_ = 0;
  std::uint8_t pattern_break_ = 0;
  std::uint8_t drums_ = 0;    // rhythm register BDh
  bool drum_mode_ = false;    // channels 6-8 are drums
  std::uint8_t fade_in_ = 0;  // rows of fade-in left, 31..0
  unsigned speed_ = 2;        // ticks a row
  unsigned delay_ = 1;        // ticks to the next row
};

}  // namespace music
