#include "host/window/picture_scaler.h"

#include <cstring>

namespace host::window {

namespace {

// For each window pixel along an axis of `from` picture pixels shown on `to`
// (to >= from): the picture pixel it starts in and that pixel's share of
// it in 256ths (256: it lies in one pixel; else the rest is the next one's).
struct Tap {
  int index;
  std::uint32_t share;
};

std::vector<Tap> Taps(int from, int to) {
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

std::uint32_t Blend(std::uint32_t p, std::uint32_t q, std::uint32_t share) {
  const std::uint32_t rest = 256 - share;
  const std::uint32_t rb = ((p & 0xFF00FFu) * share + (q & 0xFF00FFu) * rest) >> 8;
  const std::uint32_t g = ((p & 0x00FF00u) * share + (q & 0x00FF00u) * rest) >> 8;
  return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

}  // namespace

void PictureScaler::Reset() {
  if (multiple_) SDL_DestroyTexture(multiple_);
  if (scaled_) SDL_DestroyTexture(scaled_);
  multiple_ = scaled_ = nullptr;
  multiple_size_ = scaled_size_ = {};
  stale_ = true;
}

bool PictureScaler::DrawSoftware(SDL_Renderer* renderer, const std::vector<std::uint32_t>& pixels,
                                 Size picture, const SDL_Rect& dst) {
  if (dst.w < picture.width || dst.h < picture.height) return false;
  if (pixels.size() != std::size_t(picture.width) * std::size_t(picture.height)) return false;
  const Size size{dst.w, dst.h};
  if (!scaled_ || !(size == scaled_size_)) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                size.width, size.height);
    if (!scaled_) return false;
    scaled_size_ = size;
    stale_ = true;
  }
  if (stale_) {
    const std::vector<Tap> across = Taps(picture.width, size.width);
    const std::vector<Tap> down = Taps(picture.height, size.height);
    const std::size_t w = static_cast<std::size_t>(size.width);
    rows_.resize(w * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
      const std::uint32_t* in = pixels.data() + std::size_t(y) * std::size_t(picture.width);
      std::uint32_t* out = rows_.data() + std::size_t(y) * w;
      for (std::size_t x = 0; x < w; ++x) {
        const Tap& t = across[x];
        out[x] = t.share == 256 ? in[t.index] : Blend(in[t.index], in[t.index + 1], t.share);
      }
    }
    // Straight into the texture's pixels.
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(scaled_, nullptr, &locked, &pitch) != 0) return false;
    for (std::size_t y = 0; y < std::size_t(size.height); ++y) {
      const Tap& t = down[y];
      const std::uint32_t* a = rows_.data() + std::size_t(t.index) * w;
      auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked) +
                                                   y * static_cast<std::size_t>(pitch));
      if (t.share == 256) {
        std::memcpy(out, a, w * sizeof(std::uint32_t));
      } else {
        const std::uint32_t* b = a + w;
        for (std::size_t x = 0; x < w; ++x) out[x] = Blend(a[x], b[x], t.share);
      }
    }
    SDL_UnlockTexture(scaled_);
    stale_ = false;
  }
  SDL_RenderCopy(renderer, scaled_, nullptr, &dst);
  return true;
}

void PictureScaler::Draw(SDL_Renderer* renderer, SDL_Texture* picture,
                         const std::vector<std::uint32_t>& pixels, Size picture_size,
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
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
      DrawSoftware(renderer, pixels, picture_size, dst)) {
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
