// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sharp scaling on the CPU, into a window's framebuffer: each window pixel
// blends the at most 2x2 picture pixels it covers by their shares (exact to
// 8 bits, across first, then down). Only the window pixels that depend on
// picture pixels that changed are made and written.
#include <cstdint>
#include <vector>

#include "host/window/window_layout.h"

namespace host::window {

// The picture pixels of one row that changed: columns first to last; none
// when last < first.
struct RowChange {
  int first = 0;
  int last = -1;
  bool empty() const { return last < first; }
};

class SharpScaler {
 public:
  // `pixels` (0x00RRGGBB, `picture` of them) onto `size` pixels at `target`,
  // rows `pitch` bytes apart; the size at least the picture's on both axes.
  // `changed`: for each picture row, what changed since the last call at
  // this size (the target still holding that); null for everything. Gives
  // the part of the target written, relative to it (empty when none).
  Rect Draw(const std::vector<std::uint32_t>& pixels, Size picture, std::uint8_t* target, int pitch,
            Size size, const std::vector<RowChange>* changed);

 private:
  // For each window pixel along an axis: the picture pixel it starts in and
  // that pixel's share of it in 256ths (256: it lies in that pixel alone;
  // else the rest is the next one's).
  struct Tap {
    int index;
    std::uint32_t share;
  };
  static std::vector<Tap> Taps(int from, int to);
  // Across a row, the window pixels of picture pixel i from window pixel
  // `at`: `whole` of them that lie in it alone, then (share not 0) one that
  // blends it by `share` with pixel i + 1.
  struct Run {
    int at;
    int whole;
    std::uint32_t share;
  };
  void MakeRuns(int from, int to);
  // The window columns [x0, x1) that depend on picture columns of `change`.
  void Columns(RowChange change, int& x0, int& x1) const;
  // Picture pixels first to last of row `in` at the window's width, into
  // their window columns of `out`.
  void Across(const std::uint32_t* in, std::uint32_t* out, int first, int last);

  Size for_, to_;
  std::vector<Run> runs_;
  std::vector<Tap> down_;
  std::vector<std::uint16_t> byte_shares_;  // each run's share, for each byte of its pixel
  std::vector<std::uint32_t> blends_;       // of one row: each pixel blended with the next
  int quads_ = 0;                           // the whole pixels of the widest run, by 4, rounded up
  int fast_runs_ = 0;                       // the runs that can be written 4 pixels at a time
  std::vector<std::uint32_t> rows_;         // two picture rows at the window's width, and a blend
};

}  // namespace host::window
