#pragma once
// Puts the picture's texture on the renderer's output at any size: by the
// nearest pixel, through a linear filter, or sharp (nearest pixel up to the
// smallest whole multiple at least that large, kept in a texture of its own,
// then the linear filter down to the size asked for). With SDL's software
// renderer sharp is done here in one pass instead, which costs less than
// its linear filter and is exact: every window pixel is the picture's
// pixels it covers, each by its share.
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
  // Draws `picture`, a texture holding `pixels` (0x00RRGGBB, `picture_size`
  // of them), into `dst` of the renderer's output.
  void Draw(SDL_Renderer* renderer, SDL_Texture* picture, const std::vector<std::uint32_t>& pixels,
            Size picture_size, const SDL_Rect& dst);

 private:
  // The software renderer's sharp scaling into scaled_ (false: not done).
  bool DrawSoftware(SDL_Renderer* renderer, const std::vector<std::uint32_t>& pixels,
                    Size picture_size, const SDL_Rect& dst);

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
  SDL_Texture* scaled_ = nullptr;
  Size scaled_size_;
  std::vector<std::uint32_t> rows_;  // two picture rows at the window's width
  SDL_Texture* multiple_ = nullptr;
  Size multiple_size_;
  bool stale_ = true;
};

}  // namespace host::window
