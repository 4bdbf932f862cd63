// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host::window {

namespace {

// Bytes of `a` by their shares (in 256ths), the rest from `b`: in 16 bits,
// which the compiler turns into vector code.
void BlendBytes(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                const std::uint16_t* __restrict shares, std::uint8_t* __restrict out,
                std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::uint8_t>(
        static_cast<std::uint16_t>(a[i] * shares[i] + b[i] * (256 - shares[i])) >> 8);
  }
}

// The same with one share for all.
void BlendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
               std::size_t count, std::uint32_t share) {
  const auto* __restrict pa = reinterpret_cast<const std::uint8_t*>(a);
  const auto* __restrict pb = reinterpret_cast<const std::uint8_t*>(b);
  auto* __restrict po = reinterpret_cast<std::uint8_t*>(out);
  const auto s = static_cast<std::uint16_t>(share), r = static_cast<std::uint16_t>(256 - share);
  for (std::size_t i = 0; i < count * 4; ++i) {
    po[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(pa[i] * s + pb[i] * r) >> 8);
  }
}

// A row into the window's memory, which the window system reads between
// frames: on x86 by stores that pass the cache, so that no line of it is
// fetched only to be written over; WrittenOut orders them before the window
// system is told to read.
void WriteOut(std::uint32_t* out, const std::uint32_t* row, std::size_t count) {
#if defined(__SSE2__)
  std::size_t i = 0;
  for (; i < count && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0; ++i) out[i] = row[i];
  for (; i + 4 <= count; i += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
  }
  for (; i < count; ++i) out[i] = row[i];
#else
  std::memcpy(out, row, count * sizeof *row);
#endif
}

void WrittenOut() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

RowChange Union(RowChange a, RowChange b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

}  // namespace

// Along an axis of `from` picture pixels shown on `to` window pixels (to >= from).
std::vector<SharpScaler::Tap> SharpScaler::Taps(int from, int to) {
  std::vector<Tap> taps(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    // Window pixel i covers [i * from, (i + 1) * from) in 1/to of a pixel.
    const std::int64_t start = std::int64_t{i} * from, end = start + from;
    const std::int64_t index = start / to, boundary = (index + 1) * to;
    const std::uint32_t share =
        end <= boundary ? 256 : static_cast<std::uint32_t>((boundary - start) * 256 / from);
    taps[static_cast<std::size_t>(i)] = {static_cast<int>(index), share};
  }
  return taps;
}

void SharpScaler::MakeRuns(int from, int to) {
  // At least one window pixel starts in each picture pixel (the window is
  // at least as wide), so run i is picture pixel i.
  runs_.assign(static_cast<std::size_t>(from), Run{0, 0, 0});
  int widest = 0;
  const std::vector<Tap> taps = Taps(from, to);
  for (int x = 0; x < to; ++x) {
    const Tap& t = taps[static_cast<std::size_t>(x)];
    Run& run = runs_[static_cast<std::size_t>(t.index)];
    if (run.whole == 0 && run.share == 0) run.at = x;
    if (t.share == 256) {
      widest = std::max(widest, ++run.whole);
    } else {
      run.share = t.share;
    }
  }
  byte_shares_.assign(runs_.size() * 4, 0);
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    std::fill_n(byte_shares_.begin() + std::ptrdiff_t(i) * 4, 4,
                static_cast<std::uint16_t>(runs_[i].share));
  }
  blends_.resize(runs_.size());
  // The runs whose whole pixels can be written 4 at a time, and the blended
  // one after them, without passing the row's end (what lies beyond a run
  // is the next run's, written after it).
  quads_ = (widest + 3) / 4;
  fast_runs_ = 0;
  while (fast_runs_ < from && runs_[std::size_t(fast_runs_)].at + quads_ * 4 + 1 <= to) {
    ++fast_runs_;
  }
}

void SharpScaler::Columns(RowChange change, int& x0, int& x1) const {
  // The blended pixel before picture pixel `first` depends on it too.
  const Run& before = runs_[std::size_t(std::max(change.first - 1, 0))];
  x0 = change.first > 0 && before.share != 0 ? before.at + before.whole
                                             : runs_[std::size_t(change.first)].at;
  const Run& last = runs_[std::size_t(change.last)];
  x1 = last.at + last.whole + (last.share != 0 ? 1 : 0);
}

void SharpScaler::Across(const std::uint32_t* in, std::uint32_t* out, int first, int last) {
  // The last picture pixel blends with nothing (the window's last pixel
  // lies in it alone).
  const int blend_last = std::min(last, static_cast<int>(runs_.size()) - 2);
  if (blend_last >= first) {
    BlendBytes(reinterpret_cast<const std::uint8_t*>(in + first),
               reinterpret_cast<const std::uint8_t*>(in + first + 1),
               byte_shares_.data() + std::size_t(first) * 4,
               reinterpret_cast<std::uint8_t*>(blends_.data() + first),
               std::size_t(blend_last - first + 1) * 4);
  }
  // (Locals: the stores through `out` could otherwise be taken to change
  // the members.)
  const Run* runs = runs_.data();
  const std::uint32_t* blends = blends_.data();
  const int fast = std::min(fast_runs_, last + 1);
  const int quads = quads_;
  int i = first;
  for (; i < fast; ++i) {
    const std::uint32_t quad[4] = {in[i], in[i], in[i], in[i]};
    std::uint32_t* to = out + runs[i].at;
    for (int q = 0; q < quads; ++q) std::memcpy(to + q * 4, quad, sizeof quad);
    to[runs[i].whole] = blends[i];  // the next run's first pixel when there is no blend
  }
  for (; i <= last; ++i) {
    std::uint32_t* to = out + runs[i].at;
    for (int k = 0; k < runs[i].whole; ++k) to[k] = in[i];
    if (runs[i].share != 0) to[runs[i].whole] = blends[i];
  }
}

Rect SharpScaler::Draw(const std::vector<std::uint32_t>& pixels, Size picture, std::uint8_t* target,
                       int pitch, Size size, const std::vector<RowChange>* changed) {
  if (!(picture == for_) || !(size == to_)) {
    MakeRuns(picture.width, size.width);
    down_ = Taps(picture.height, size.height);
    for_ = picture;
    to_ = size;
  }
  if (changed && changed->size() != std::size_t(picture.height)) changed = nullptr;
  auto change_of = [&](int y) {
    return changed ? (*changed)[std::size_t(y)] : RowChange{0, picture.width - 1};
  };
  const std::size_t w = static_cast<std::size_t>(size.width);
  // Each window row is made in a buffer of ours, which stays in the cache,
  // and then written out.
  rows_.resize(w * 3);
  std::uint32_t* blended = rows_.data() + 2 * w;
  // Picture row y at the window's width in one of two buffers (the rows go
  // down in order, and each window row needs at most the one it starts in
  // and the next): made once, over the columns any window row using it needs.
  int made[2] = {-1, -1};
  auto across = [&](int y) -> const std::uint32_t* {
    const std::uint32_t* in = pixels.data() + std::size_t(y) * std::size_t(picture.width);
    if (picture.width == size.width) return in;
    const int slot = y & 1;
    std::uint32_t* out = rows_.data() + std::size_t(slot) * w;
    if (made[slot] != y) {
      RowChange needed = change_of(y);
      if (y > 0) needed = Union(needed, change_of(y - 1));
      if (y + 1 < picture.height) needed = Union(needed, change_of(y + 1));
      // (From the pixel before: its blend with the first is needed too.)
      if (!needed.empty()) Across(in, out, std::max(needed.first - 1, 0), needed.last);
      made[slot] = y;
    }
    return out;
  };
  int left = size.width, right = 0, top = size.height, bottom = 0;
  for (int y = 0; y < size.height; ++y) {
    const Tap& t = down_[std::size_t(y)];
    const bool blend = t.share != 256;
    const RowChange change =
        blend ? Union(change_of(t.index), change_of(t.index + 1)) : change_of(t.index);
    if (change.empty()) continue;
    int x0 = 0, x1 = 0;
    Columns(change, x0, x1);
    const std::uint32_t* row = across(t.index);
    if (blend) {
      BlendRows(row + x0, across(t.index + 1) + x0, blended + x0, std::size_t(x1 - x0), t.share);
      row = blended;
    }
    WriteOut(reinterpret_cast<std::uint32_t*>(target + std::size_t(y) * std::size_t(pitch)) + x0,
             row + x0, std::size_t(x1 - x0));
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, y);
    bottom = y + 1;
  }
  WrittenOut();
  if (bottom == 0) return {};
  return {left, top, right - left, bottom - top};
}

}  // namespace host::window
