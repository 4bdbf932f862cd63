// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/picture_scaler.h"

#include <cstring>

namespace host::window {

// Along an axis of `from` picture pixels shown on `to` window pixels (to >= from).
std::vector<PictureScaler::Tap> PictureScaler::Taps(int from, int to) {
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

// Byte by byte in 16 bits, which the compiler turns into vector code.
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

}  // namespace

void PictureScaler::Reset() {
  if (multiple_) SDL_DestroyTexture(multiple_);
  multiple_ = nullptr;
  multiple_size_ = {};
  stale_ = true;
}

void PictureScaler::SharpInto(const std::vector<std::uint32_t>& pixels, Size picture,
                              std::uint8_t* target, int pitch, Size size) {
  if (!(picture == taps_for_) || !(size == taps_to_)) {
    across_ = Taps(picture.width, size.width);
    down_ = Taps(picture.height, size.height);
    // Across: the two picture pixels of each window pixel (the same one
    // twice when it lies in one alone), and the first's share for each of
    // its four bytes.
    first_.resize(across_.size());
    second_.resize(across_.size());
    byte_shares_.resize(across_.size() * 4);
    for (std::size_t x = 0; x < across_.size(); ++x) {
      const Tap& t = across_[x];
      first_[x] = t.index;
      second_[x] = t.share == 256 ? t.index : t.index + 1;
      std::fill_n(byte_shares_.begin() + std::ptrdiff_t(x) * 4, 4,
                  static_cast<std::uint16_t>(t.share));
    }
    taps_for_ = picture;
    taps_to_ = size;
  }
  const std::size_t w = static_cast<std::size_t>(size.width);
  // Picture row y at the window's width: the row itself when as wide, else
  // made in one of two buffers (the rows go down in order, and each window
  // row needs at most the two rows it starts in and after).
  rows_.resize(w * 2);
  firsts_.resize(w);
  seconds_.resize(w);
  int made[2] = {-1, -1};
  auto across = [&](int y) -> const std::uint32_t* {
    const std::uint32_t* in = pixels.data() + std::size_t(y) * std::size_t(picture.width);
    if (picture.width == size.width) return in;
    const int slot = y & 1;
    std::uint32_t* out = rows_.data() + std::size_t(slot) * w;
    if (made[slot] == y) return out;
    for (std::size_t x = 0; x < w; ++x) {
      firsts_[x] = in[first_[x]];
      seconds_[x] = in[second_[x]];
    }
    BlendBytes(reinterpret_cast<const std::uint8_t*>(firsts_.data()),
               reinterpret_cast<const std::uint8_t*>(seconds_.data()), byte_shares_.data(),
               reinterpret_cast<std::uint8_t*>(out), w * 4);
    made[slot] = y;
    return out;
  };
  for (std::size_t y = 0; y < std::size_t(size.height); ++y) {
    const Tap& t = down_[y];
    auto* out = reinterpret_cast<std::uint32_t*>(target + y * static_cast<std::size_t>(pitch));
    if (t.share == 256) {
      std::memcpy(out, across(t.index), w * sizeof(std::uint32_t));
    } else {
      BlendRows(across(t.index), across(t.index + 1), out, w, t.share);
    }
  }
}

void PictureScaler::DrawOnSurface(const std::vector<std::uint32_t>& pixels, Size picture,
                                  SDL_Surface* out, const SDL_Rect& dst) {
  if (pixels.size() != std::size_t(picture.width) * std::size_t(picture.height)) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(pixels.data()), picture.width, picture.height, 32,
      picture.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  SDL_Rect to = dst;
  const bool inside =
      dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= out->w && dst.y + dst.h <= out->h;
  const bool same_format = out->format->format == SDL_PIXELFORMAT_RGB888;
  const Size target{dst.w, dst.h};
  if (scaling_ == Scaling::kSmooth && same_format) {
    SDL_SoftStretchLinear(source, nullptr, out, &to);
  } else if (scaling_ == Scaling::kSharp && same_format && inside && dst.w >= picture.width &&
             dst.h >= picture.height && !(SharpPrescale(picture, target) == target)) {
    if (SDL_LockSurface(out) == 0) {
      SharpInto(pixels, picture,
                static_cast<std::uint8_t*>(out->pixels) + std::ptrdiff_t{dst.y} * out->pitch +
                    std::ptrdiff_t{dst.x} * 4,
                out->pitch, target);
      SDL_UnlockSurface(out);
    }
  } else {
    // Nearest (at whole multiples sharp is nearest), or another format.
    SDL_BlitScaled(source, nullptr, out, &to);
  }
  SDL_FreeSurface(source);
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
