// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/picture_scaler.h"

namespace host::window {

void PictureScaler::Reset() {
  if (multiple_) SDL_DestroyTexture(multiple_);
  multiple_ = nullptr;
  multiple_size_ = {};
  stale_ = true;
}

SDL_Rect PictureScaler::DrawOnSurface(const std::vector<std::uint32_t>& pixels, Size picture,
                                      SDL_Surface* out, const SDL_Rect& dst,
                                      const std::vector<RowChange>* changed) {
  if (pixels.size() != std::size_t(picture.width) * std::size_t(picture.height)) return {};
  const bool inside =
      dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= out->w && dst.y + dst.h <= out->h;
  const bool same_format = out->format->format == SDL_PIXELFORMAT_RGB888;
  const Size target{dst.w, dst.h};
  if (scaling_ == Scaling::kSharp && same_format && inside && dst.w >= picture.width &&
      dst.h >= picture.height && !(SharpPrescale(picture, target) == target)) {
    if (SDL_LockSurface(out) != 0) return {};
    const Rect drawn =
        sharp_.Draw(pixels, picture,
                    static_cast<std::uint8_t*>(out->pixels) + std::ptrdiff_t{dst.y} * out->pitch +
                        std::ptrdiff_t{dst.x} * 4,
                    out->pitch, target, changed);
    SDL_UnlockSurface(out);
    return {dst.x + drawn.x, dst.y + drawn.y, drawn.width, drawn.height};
  }
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(pixels.data()), picture.width, picture.height, 32,
      picture.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return {};
  SDL_Rect to = dst;
  if (scaling_ == Scaling::kSmooth && same_format) {
    SDL_SoftStretchLinear(source, nullptr, out, &to);
  } else {
    // Nearest (at whole multiples sharp is nearest), or another format.
    SDL_BlitScaled(source, nullptr, out, &to);
  }
  SDL_FreeSurface(source);
  return dst;
}

void PictureScaler::Draw(SDL_Renderer* renderer, SDL_Texture* picture, Size picture_size,
                         const SDL_Rect& dst) {
  if (scaling_ == Scaling::kSmooth) {
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer, picture, nullptr, &dst);
    return;
  }
  SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  const Size target{dst.w, dst.h};
  const Size multiple = SharpPrescale(picture_size, target);
  // At whole multiples on both axes sharp is nearest.
  if (scaling_ == Scaling::kNearest || multiple == target) {
    SDL_RenderCopy(renderer, picture, nullptr, &dst);
    return;
  }
  if (!multiple_ || !(multiple == multiple_size_)) {
    if (multiple_) SDL_DestroyTexture(multiple_);
    multiple_ = nullptr;
    stale_ = true;
    multiple_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                  multiple.width, multiple.height);
    if (!multiple_) {
      // A renderer without target textures: nearest is what is left.
      SDL_RenderCopy(renderer, picture, nullptr, &dst);
      return;
    }
    SDL_SetTextureScaleMode(multiple_, SDL_ScaleModeLinear);
    multiple_size_ = multiple;
  }
  if (stale_) {
    SDL_Texture* output = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, multiple_);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, output);
    stale_ = false;
  }
  SDL_RenderCopy(renderer, multiple_, nullptr, &dst);
}

}  // namespace host::window
