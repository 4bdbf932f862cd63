// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts the picture on the window at any size: by the nearest pixel, through
// a linear filter, or sharp. On a renderer (a GPU) sharp is the nearest
// pixel up to the smallest whole multiple at least that large, kept in a
// texture of its own, then the linear filter down to the size asked for. On
// the window's own framebuffer (no GPU) sharp is one pass on the CPU
// (host/window/sharp_scaler.h), exact, and of only what changed.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/core/host_options.h"
#include "host/window/sharp_scaler.h"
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
  // Draws `pixels` (0x00RRGGBB, `picture` of them) into `dst` of `out`;
  // sharp draws only what depends on the pixels `changed` (for each picture
  // row, since the last draw into `out` at this size; null: everything).
  // Gives the part of `out` drawn.
  SDL_Rect DrawOnSurface(const std::vector<std::uint32_t>& pixels, Size picture, SDL_Surface* out,
                         const SDL_Rect& dst, const std::vector<RowChange>* changed = nullptr);

 private:
  Scaling scaling_;
  SharpScaler sharp_;  // on the framebuffer
  SDL_Texture* multiple_ = nullptr;
  Size multiple_size_;
  bool stale_ = true;
};

}  // namespace host::window
