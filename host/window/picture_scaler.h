// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts the picture on the window at any size: by the nearest pixel, through
// a linear filter, or sharp. On a renderer (a GPU) sharp is the nearest
// pixel up to the smallest whole multiple at least that large, kept in a
// texture of its own, then the linear filter down to the size asked for. On
// the window's own framebuffer (no GPU) sharp is one pass on the CPU, which
// costs less than SDL's linear filter and is exact: every window pixel
// blends the at most 2x2 picture pixels it covers, each by its share.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/core/host_options.h"
#include "host/window/window_layout.h"

namespace host::window {

class PictureScaler {
 public:
  explicit PictureScaler(Scaling scaling) : scaling_(scaling) {}
  ~PictureScaler() { Reset(); }
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  // The picture's pixels changed (or the renderer lost its target
  // textures): the whole multiple is made again at the next Draw.
  void PictureChanged() { stale_ = true; }
  // Drops the texture of the whole multiple; call before its renderer goes.
  void Reset();
  // Draws `picture`, a texture of `picture_size` pixels, into `dst` of the
  // renderer's output.
  void Draw(SDL_Renderer* renderer, SDL_Texture* picture, Size picture_size, const SDL_Rect& dst);
  // Draws `pixels` (0x00RRGGBB, `picture` of them) into `dst` of `out`.
  void DrawOnSurface(const std::vector<std::uint32_t>& pixels, Size picture, SDL_Surface* out,
                     const SDL_Rect& dst);

 private:
  // Sharp on the CPU: `pixels` onto `size` pixels at `target` (rows `pitch`
  // bytes apart, 0x00RRGGBB); the size at least the picture on both axes.
  void SharpInto(const std::vector<std::uint32_t>& pixels, Size picture, std::uint8_t* target,
                 int pitch, Size size);

  // For each window pixel along an axis: the picture pixel it starts in and
  // that pixel's share of it in 256ths (256: it lies in that pixel alone;
  // else the rest is the next one's).
  struct Tap {
    int index;
    std::uint32_t share;
  };
  static std::vector<Tap> Taps(int from, int to);

  Scaling scaling_;
  Size taps_for_, taps_to_;
  std::vector<Tap> across_, down_;
  std::vector<int> first_, second_;
  std::vector<std::uint16_t> byte_shares_;
  std::vector<std::uint32_t> firsts_, seconds_;  // of one picture row
  std::vector<std::uint32_t> rows_;              // two picture rows at the window's width
  SDL_Texture* multiple_ = nullptr;
  Size multiple_size_;
  bool stale_ = true;
};

}  // namespace host::window
