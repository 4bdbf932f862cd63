// SPDX-License-Identifier: GPL-3.0-or-later
#include "music/hsc_song.h"

#include <algorithm>
#include <optional>

namespace music {

using namespace hsc;

bool HscSong::Load(const std::uint8_t* bytes, std::size_t size) {
  Clear();
  if (bytes == nullptr || size < kMinFileBytes || size > kMaxFileBytes) return false;
  // Only whole patterns count; a partial one at the end (padding) is left out.
  const std::size_t patterns = std::min((size - kPatternOffset) / kPatternBytes, kMaxPatterns);

  for (std::size_t i = 0; i < kInstruments; ++i) {
    Instrument& ins = instruments_[i];
    std::copy_n(bytes + i * kInstrumentBytes, kInstrumentBytes, ins.begin());
    // The file keeps the two key scale level bits the other way round.
    ins[kCarrierLevel] ^= static_cast<std::uint8_t>((ins[kCarrierLevel] & 0x40) << 1);
    ins[kModulatorLevel] ^= static_cast<std::uint8_t>((ins[kModulatorLevel] & 0x40) << 1);
    ins[kFineTune] >>= 4;
  }

  // Follows the order list from `position` to the pattern that plays there:
  // through jumps (at most one visit of each position, so a circle of jumps
  // ends), and nothing for an end of the list, an entry that is neither a
  // pattern nor a jump, or a pattern the file does not hold.
  const std::uint8_t* order = bytes + kOrderOffset;
  auto follow = [&](std::size_t position) -> std::optional<Step> {
    for (std::size_t hops = 0; hops < kPositions; ++hops) {
      const std::uint8_t entry = order[position];
      if (entry < kOrderJump) {
        if (entry >= patterns) return std::nullopt;
        return Step{static_cast<std::uint8_t>(position), entry};
      }
      const std::size_t target = entry & 0x7F;
      if (target >= kPositions) return std::nullopt;
      position = target;
    }
    return std::nullopt;
  };

  const std::optional<Step> start = follow(0);
  if (!start) {
    Clear();
    return false;
  }
  for (std::size_t p = 0; p < kPositions; ++p) steps_[p] = follow(p).value_or(*start);
  bytes_ = bytes;
  patterns_ = patterns;
  return true;
}

HscSong::Cell HscSong::CellAt(std::size_t pattern, std::size_t row, std::size_t channel) const {
  if (pattern >= patterns_ || row >= kRows || channel >= kChannels) return {};
  const std::uint8_t* cell =
      bytes_ + kPatternOffset + pattern * kPatternBytes + (row * kChannels + channel) * kCellBytes;
  return Cell{cell[0], cell[1]};
}

}  // namespace music
