#pragma once
// Puts the picture's texture on the renderer's output at any size: by the
// nearest pixel, through a linear filter, or sharp (nearest pixel up to the
// smallest whole multiple at least that large, kept in a texture of its own,
// then the linear filter down to the size asked for).
#include <SDL.h>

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

 private:
  Scaling scaling_;
  SDL_Texture* multiple_ = nullptr;
  Size multiple_size_;
  bool stale_ = true;
};

}  // namespace host::window
