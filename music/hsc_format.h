// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HSC-Tracker module file: 128 instruments of 12 bytes, an order list of
// 51 bytes, then up to 50 patterns of 64 rows by 9 channels, two bytes a cell
// (note, effect). Header-only, so that the authoring tools can write modules
// without linking the player.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace music::hsc {

inline constexpr std::size_t kInstruments = 128;
inline constexpr std::size_t kInstrumentBytes = 12;
inline constexpr std::size_t kOrderBytes = 51;
inline constexpr std::size_t kPositions = 50;  // the replayer wraps its position at 50
inline constexpr std::size_t kMaxPatterns = 50;
inline constexpr std::size_t kRows = 64;
inline constexpr std::size_t kChannels = 9;
inline constexpr std::size_t kCellBytes = 2;
inline constexpr std::size_t kPatternBytes = kRows * kChannels * kCellBytes;  // 1152
inline constexpr std::size_t kOrderOffset = kInstruments * kInstrumentBytes;  // 1536
inline constexpr std::size_t kPatternOffset = kOrderOffset + kOrderBytes;     // 1587
inline constexpr std::size_t kMaxModuleBytes = kPatternOffset + kMaxPatterns * kPatternBytes;
// Modules found in the wild sometimes carry one byte of padding at the end.
inline constexpr std::size_t kMaxFileBytes = kMaxModuleBytes + 1;
inline constexpr std::size_t kMinFileBytes = kPatternOffset + kPatternBytes;

// Order list entries.
inline constexpr std::uint8_t kOrderJump = 0x80;  // 0x80 | position: go on at that position
inline constexpr std::uint8_t kOrderEnd = 0xFF;   // start again at position 0

// Note byte of a cell: 0 none, 1..96 a note (1 is C#0, 12 steps an octave),
// 127 key off; with bit 7 set the effect byte is an instrument number.
inline constexpr std::uint8_t kNoteOff = 0x7F;
inline constexpr std::uint8_t kSetInstrument = 0x80;

// Effect byte: high nibble the command, low nibble its argument.
enum Effect : std::uint8_t {
  kEffectPatternBreak = 0x01,  // next position, row 0
  kEffectFadeIn = 0x03,        // volumes ramp up from silence over 31 rows
  kEffectDrumsOn = 0x05,       // channels 6-8 play the bass drum, hi-hat, cymbal
  kEffectDrumsOff = 0x06,
  kEffectSlideUp = 0x10,          // frequency +x
  kEffectSlideDown = 0x20,        // frequency -x
  kEffectFeedback = 0x60,         // feedback x
  kEffectCarrierVolume = 0xA0,    // carrier attenuation x * 4
  kEffectModulatorVolume = 0xB0,  // modulator attenuation x * 4
  kEffectVolume = 0xC0,           // instrument attenuation x * 4
  kEffectPositionJump = 0xD0,     // ends the pattern; play goes on after position x
  kEffectSpeed = 0xF0,            // x + 1 ticks a row
};

// Instrument bytes, in the order of the file.
enum InstrumentByte : std::size_t {
  kCarrierChar = 0,  // register 20h+ of the carrier: AM, vibrato, EG type, KSR, multiple
  kModulatorChar = 1,
  kCarrierLevel = 2,  // 40h+: key scale level (bits 6 and 7 swapped) and attenuation
  kModulatorLevel = 3,
  kCarrierAttack = 4,  // 60h+: attack, decay
  kModulatorAttack = 5,
  kCarrierSustain = 6,  // 80h+: sustain, release
  kModulatorSustain = 7,
  kConnection = 8,   // C0h+: feedback, bit 0 additive
  kCarrierWave = 9,  // E0h+
  kModulatorWave = 10,
  kFineTune = 11,  // high nibble added to the frequency number
};

using Instrument = std::array<std::uint8_t, kInstrumentBytes>;

// Builds a module image cell by cell (tests, tools, fuzz seeds).
class ModuleBuilder {
 public:
  explicit ModuleBuilder(std::size_t patterns)
      : bytes_(kPatternOffset + patterns * kPatternBytes, 0) {
    for (std::size_t i = 0; i < kOrderBytes; ++i) bytes_[kOrderOffset + i] = kOrderEnd;
  }

  ModuleBuilder& SetInstrument(std::size_t number, const Instrument& instrument) {
    for (std::size_t i = 0; i < kInstrumentBytes; ++i) {
      bytes_[number * kInstrumentBytes + i] = instrument[i];
    }
    return *this;
  }
  ModuleBuilder& SetOrder(std::size_t position, std::uint8_t entry) {
    bytes_[kOrderOffset + position] = entry;
    return *this;
  }
  // Sets the order list from position 0; the rest stays kOrderEnd.
  ModuleBuilder& SetOrders(const std::vector<std::uint8_t>& entries) {
    for (std::size_t i = 0; i < entries.size() && i < kOrderBytes; ++i) SetOrder(i, entries[i]);
    return *this;
  }
  ModuleBuilder& SetCell(std::size_t pattern, std::size_t row, std::size_t channel,
                         std::uint8_t note, std::uint8_t effect = 0) {
    std::size_t at =
        kPatternOffset + pattern * kPatternBytes + (row * kChannels + channel) * kCellBytes;
    bytes_[at] = note;
    bytes_[at + 1] = effect;
    return *this;
  }
  ModuleBuilder& SetInstrumentCell(std::size_t pattern, std::size_t row, std::size_t channel,
                                   std::uint8_t instrument) {
    return SetCell(pattern, row, channel, kSetInstrument, instrument);
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace music::hsc
