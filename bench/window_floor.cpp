// SPDX-License-Identifier: GPL-3.0-or-later
// The least an SDL2 window program showing a 320x200 picture at 70 frames a
// second can cost: a streaming texture written each frame and scaled onto a
// window of the size given, through the software renderer on the window's
// own framebuffer (MIT-SHM on X11), the cheapest way SDL has without a GPU.
// With a GPU device SDL's accelerated renderer (as the window host picks).
//
//   window_floor WIDTH HEIGHT [SECONDS]
//
// Prints the frames it put up on standard error when it ends (SIGTERM, or
// after SECONDS).
#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

std::atomic<bool> ending{false};

void End(int) {
  ending = true;
}

bool HaveGpuDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

std::int64_t Nanos() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void SleepUntil(std::int64_t nanos) {
  const timespec t{static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0 && !ending) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_floor WIDTH HEIGHT [SECONDS]\n");
    return 64;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  const double seconds = argc > 3 ? std::atof(argv[3]) : 0;
  std::signal(SIGTERM, End);
  std::signal(SIGINT, End);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool gpu = HaveGpuDevice();
  if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 69;
  }
  SDL_Window* window = SDL_CreateWindow("window_floor", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_Renderer* renderer =
      window
          ? SDL_CreateRenderer(window, -1, gpu ? SDL_RENDERER_PRESENTVSYNC : SDL_RENDERER_SOFTWARE)
          : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                      SDL_TEXTUREACCESS_STREAMING, 320, 200)
                                  : nullptr;
  if (!texture) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 69;
  }
  constexpr std::int64_t kFrameNs = 1000000000 / 70;
  const std::int64_t start = Nanos();
  const std::int64_t end = seconds > 0 ? start + static_cast<std::int64_t>(seconds * 1e9) : 0;
  long frames = 0;
  while (!ending && (end == 0 || Nanos() < end)) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) ending = true;
    }
    // A new picture each frame: every pixel written, as a program's frame is.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < 200; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     std::ptrdiff_t{y} * pitch);
        const std::uint32_t colour = static_cast<std::uint32_t>((y + frames) & 0xFF) * 0x010101u;
        for (int x = 0; x < 320; ++x) row[x] = colour;
      }
      SDL_UnlockTexture(texture);
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    ++frames;
    SleepUntil(start + frames * kFrameNs);
  }
  const double took = static_cast<double>(Nanos() - start) / 1e9;
  std::fprintf(stderr, "window_floor: %ld frames put on the window (%.1f a second)\n", frames,
               frames / took);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
