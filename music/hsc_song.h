// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An HSC module checked for playing. The song reads its patterns from the
// caller's bytes (kept alive by the caller while the song is used) and only
// through accessors that stay inside them; what the check found is in the
// song itself: the instruments as the chip takes them, and for every order
// position the position and pattern that play really goes on with.
#include <array>
#include <cstddef>
#include <cstdint>

#include "music/hsc_format.h"

namespace music {

class HscSong {
 public:
  struct Cell {
    std::uint8_t note = 0;
    std::uint8_t effect = 0;
  };
  struct Step {
    std::uint8_t position = 0;  // 0..49
    std::uint8_t pattern = 0;   // < patterns()
  };

  // Checks `size` bytes at `bytes`. False (and an empty song) when they hold
  // nothing to play: shorter than the header and one pattern, longer than
  // the format allows, or an order list that reaches no pattern from
  // position 0.
  bool Load(const std::uint8_t* bytes, std::size_t size);
  void Clear() { *this = HscSong{}; }

  bool playable() const { return patterns_ > 0; }
  std::size_t patterns() const { return patterns_; }

  // Where play goes on on arriving at order position `position` (taken
  // modulo 50): a pattern there, the target of a jump there, or after an
  // end of the list (or anything that cannot be played) position 0.
  Step Resolve(std::size_t position) const { return steps_[position % hsc::kPositions]; }

  // Instrument `number` (taken modulo 128) with its key scale bits in the
  // chip's order and its fine tune in 0..15.
  const hsc::Instrument& instrument(std::size_t number) const {
    return instruments_[number % hsc::kInstruments];
  }

  // A cell of a pattern in the module; an empty cell for anything outside it.
  Cell CellAt(std::size_t pattern, std::size_t row, std::size_t channel) const;

 private:
  const std::uint8_t* bytes_ = nullptr;
  std::size_t patterns_ = 0;
  std::array<hsc::Instrument, hsc::kInstruments> instruments_{};
  std::array<Step, hsc::kPositions> steps_{};
};

}  // namespace music
