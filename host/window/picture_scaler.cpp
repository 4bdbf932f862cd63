#include "host/window/picture_scaler.h"

namespace host::window {

void PictureScaler::Reset() {
  if (multiple_) SDL_DestroyTexture(multiple_);
  multiple_ = nullptr;
  multiple_size_ = {};
  stale_ = true;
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
    Reset();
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
