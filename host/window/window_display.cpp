// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/window_display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/core/end_signals.h"
#include "host/keys/bios_keys.h"
#include "host/native/png_writer.h"
#include "host/render/app_icon.h"
#include "host/window/host_keys.h"
#include "host/window/pictures_folder.h"
#include "host/window/sdl_keys.h"
#include "host/window/x11_errors.h"
#include "host/window/x11_window.h"
#include "platform/clock.h"

namespace host::window {

namespace {

using keys::KeyAction;
using keys::TextToKeys;

// The programs' own icon on the window (and in the task bar).
void SetIcon(SDL_Window* window) {
  render::Image icon = render::DrawAppIcon(64);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_XRGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t RealtimeNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A GPU the GL drivers could use: without one, OpenGL is Mesa's software
// rasteriser, which costs far more than SDL's own software renderer.
bool HaveGpuDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

// Whether the current GL context of an OpenGL renderer draws in software.
bool GlRendersInSoftware() {
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string || !SDL_GL_GetCurrentContext()) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = get_string(kGlRenderer);
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(text, soft)) return true;
  }
  return false;
}

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
  // The window's own framebuffer (MIT-SHM on X11): otherwise SDL probes
  // OpenGL for it, which starts Mesa's rasteriser threads for nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The pointer hides over the picture this long after it last moved.
constexpr std::uint64_t kPointerHideUs = 2000000;
// A note stays in the title bar this long.
constexpr std::uint64_t kNoteUs = 4000000;

}  // namespace

WindowDisplay::WindowDisplay(WindowConfig config)
    : config_(std::move(config)), scaler_(config_.scaling), picture_(config_.dots) {
  const char* stats = std::getenv("KORMALINTA_WINDOW_STATS");
  stats_ = stats && *stats && std::strcmp(stats, "0") != 0;
}

WindowDisplay::~WindowDisplay() {
  WindowDisplay::Close();
}

bool WindowDisplay::Open(std::string* error) {
  if (!InitVideo(error)) return false;
  StartSignalWake();
  if (!CreateHiddenWindow(error) || !CreateRenderer(error)) {
    Close();
    return false;
  }
  MeasureRefresh();
  SDL_StartTextInput();
  Redraw();  // black until the program shows its first frame
  return true;
}

bool WindowDisplay::InitVideo(std::string* error) {
  // SIGINT and SIGTERM are the program's (host/core/end_signals.h), not a
  // closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL tries each video driver it has, and libwayland says on standard
  // error why it cannot connect ("XDG_RUNTIME_DIR is invalid"), before our
  // own word: Wayland is tried only where it can answer.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  const char* video_driver = std::getenv("SDL_VIDEODRIVER");
  const bool x11_only =
      !(video_driver && *video_driver) &&
      !(wayland && *wayland && (wayland[0] == '/' || (runtime_dir && *runtime_dir)));
  if (x11_only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  const char* display = std::getenv("DISPLAY");
  const bool x11_named = x11_only && display && *display;
  std::optional<X11Probe> probe;
  if (x11_named) probe.emplace();
  if ((probe && !probe->answered()) || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = x11_only && display
                 ? "cannot open a window: no X server answers at DISPLAY=" + std::string(display) +
                       "; use --display=terminal or --display=none"
                 : std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  video_initialised_ = true;
  // With no window system SDL falls back to drivers that show nothing;
  // those only when SDL_VIDEODRIVER asks for them.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && *asked)) {
    *error = "cannot open a window: no window system answers (SDL found only its \"" +
             std::string(driver) + "\" driver); use --display=terminal or --display=none";
    Close();
    return false;
  }
  return true;
}

void WindowDisplay::StartSignalWake() {
  // SDL_WaitEvent cannot watch the signal pipe: a thread does, and pushes an
  // event of our own, which wakes the wait from any thread; on X11 the wait
  // is our own poll, which the thread wakes through a pipe (SDL's wake-up
  // goes to the window, and nowhere once it is destroyed from outside).
  if (wake_[0] < 0 && ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  const Uint32 signal_event = SDL_RegisterEvents(1);
  if (signal_event != static_cast<Uint32>(-1)) {
    const int wake = wake_[1];
    signal_watch_.Start([signal_event, wake] {
      if (wake >= 0) (void)!::write(wake, "", 1);
      SDL_Event event{};
      event.type = signal_event;
      SDL_PushEvent(&event);
    });
  }
}

bool WindowDisplay::CreateHiddenWindow(std::string* error) {
  // Hidden at scale 1 until its size is known: the frame the window manager
  // puts around it decides what fits, and no frame at a wrong size is seen.
  const Size size = WindowSize(config_.aspect, config_.dots, 1);
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SetIcon(window_);
  KeepGoingOnGoneWindows();
  x11_ = X11Of(window_);
  if (x11_.fd >= 0) {
    WatchWindow(x11_.window);
    window_manager_ = HasWindowManager(x11_);
    destroy_watch_.Start(x11_);
  }
  if (!SizeWindow(error)) {
    return false;
  }
  if (config_.fullscreen) ToggleFullscreen();
  SDL_ShowWindow(window_);
  if (window_manager_ && usable_.w > 0 && !config_.fullscreen) FitShownFrame();
  return true;
}

void WindowDisplay::FitShownFrame() {
  // Once the window shows, SDL may tell its frame (on X11 from the window
  // manager's _NET_FRAME_EXTENTS, a little after the window is mapped).
  // Where the frame was guessed the window is resized once to what then
  // fits; either way the whole window, frame included, is centred on the
  // usable area. Both before the program's first frame.
  int top = 0, left = 0, bottom = 0, right = 0;
  const std::uint64_t until = ProgramMicros() + 500000;
  bool told = false;
  while (!told && ProgramMicros() < until) {
    SDL_PumpEvents();
    const int answer = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    if (answer != 0) return;  // this window system does not say
    told = top + left + bottom + right > 0;
    if (!told) SDL_Delay(10);
  }
  if (!told) return;
  if (frame_guessed_ && !config_.scale) {
    const Size room{usable_.w - left - right, usable_.h - top - bottom};
    const int fits = FittingScale(config_.aspect, config_.dots, room);
    if (fits != scale_) {
      scale_ = fits;
      const Size size = WindowSize(config_.aspect, config_.dots, fits);
      SDL_SetWindowSize(window_, size.width, size.height);
    }
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const int x = usable_.x + std::max(usable_.w - width - left - right, 0) / 2;
  const int y = usable_.y + std::max(usable_.h - height - top - bottom, 0) / 2;
  // On X11 a window manager takes the position asked for as its frame's
  // (the window's gravity is north-west, ICCCM 4.1.2.3); elsewhere SDL
  // places the client area.
  if (x11_.fd >= 0) {
    SDL_SetWindowPosition(window_, x, y);
  } else {
    SDL_SetWindowPosition(window_, x + left, y + top);
  }
}

void WindowDisplay::MeasureRefresh() {
  SDL_DisplayMode mode;
  std::uint64_t refresh_hz = platform::kRefreshHz;  // when the display does not say
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate >= 24) {
    refresh_hz = static_cast<std::uint64_t>(mode.refresh_rate);
  }
  // Frames closer together than the display's refresh are not put up one by
  // one; 2 ms less than the refresh lets frames made at the display's own
  // rate through with the jitter of a woken thread.
  present_interval_us_ = std::max<std::uint64_t>(1000000 / refresh_hz, 4000) - 2000;
}

bool WindowDisplay::SizeWindow(std::string* error) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable) != 0) {
    return true;  // no desktop to measure: scale 1, or as asked
  }
  usable_ = usable;
  // The room the desktop leaves inside the window's frame and title bar:
  // on X11 asked of the window manager before the window shows (none
  // without one); a guess of it where nobody says, until the window shows
  // (FitShownFrame).
  Size room{usable.w - 16, usable.h - 48};
  frame_guessed_ = true;
  Frame frame;
  const char* guess = std::getenv("KORMALINTA_WINDOW_GUESS_FRAME");  // for tests
  const bool ask = !(guess && *guess && std::strcmp(guess, "0") != 0);
  if (ask && x11_.fd >= 0 && (!window_manager_ || RequestFrameExtents(x11_, 300, &frame))) {
    room = {usable.w - frame.left - frame.right, usable.h - frame.top - frame.bottom};
    frame_guessed_ = false;
  }
  const int fits = FittingScale(config_.aspect, config_.dots, room);
  if (config_.scale && *config_.scale > fits) {
    refused_option_ = true;
    *error = "--scale " + std::to_string(*config_.scale) + " does not fit the desktop (" +
             std::to_string(usable.w) + "x" + std::to_string(usable.h) +
             "): the largest that fits is --scale " + std::to_string(fits);
    return false;
  }
  const int scale = config_.scale.value_or(fits);
  scale_ = scale;
  if (scale != 1) {
    const Size size = WindowSize(config_.aspect, config_.dots, scale);
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  return true;
}

bool WindowDisplay::CreateRenderer(std::string* error) {
  // SDL_RENDER_DRIVER in the environment picks the renderer as the user says.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool choose = !asked || !*asked;
  if (choose && !HaveGpuDevice()) {
    UseFramebuffer();
  } else {
    // Frames go up at the display's refresh, without tearing, where the
    // renderer can wait for it.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    SDL_RendererInfo info;
    if (renderer_ && choose && SDL_GetRendererInfo(renderer_, &info) == 0 &&
        std::strncmp(info.name, "opengl", 6) == 0 && GlRendersInSoftware()) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      UseFramebuffer();
    }
  }
  if (framebuffer_) {
    renderer_name_ = "the window's framebuffer";
    return true;
  }
  if (!renderer_) renderer_ = CreateSoftwareRenderer(window_);
  if (!renderer_) {
    *error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    renderer_name_ = info.name;
    if (info.flags & SDL_RENDERER_PRESENTVSYNC) renderer_name_ += " (vsync)";
  }
  return true;
}

void WindowDisplay::UseFramebuffer() {
  // The window's own framebuffer (MIT-SHM on X11): otherwise SDL makes it
  // through OpenGL, which starts Mesa's rasteriser threads for nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  framebuffer_ = SDL_GetWindowSurface(window_) != nullptr;
}

void WindowDisplay::Close() {
  signal_watch_.Stop();
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (stats_ && video_initialised_) ReportStats();
  scaler_.Reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  destroy_watch_.Stop();
  if (window_ && window_gone_) LetGoOfGoneWindow(x11_);
  if (window_) SDL_DestroyWindow(window_);
  // The errors of a window destroyed from outside reach our handler now,
  // not Xlib's at the display's close.
  if (window_ && x11_.fd >= 0) SyncX11(x11_);
  x11_ = X11Window{};
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (video_initialised_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    video_initialised_ = false;
  }
}

void WindowDisplay::Show(const platform::VgaState& vga, std::uint64_t now_us) {
  if (!renderer_ && !framebuffer_) return;
  picture_.Show(vga);
  ++shows_;
  program_offset_us_ = SteadyNanos() / 1000 - static_cast<std::int64_t>(now_us);
  Render(now_us);
}

void WindowDisplay::Render(std::uint64_t now_us) {
  const render::Image& image = picture_.Draw(now_us);
  const Size size{image.width, image.height};
  if (!(size == texture_size_) || (!framebuffer_ && !texture_)) {
    if (!framebuffer_) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   size.width, size.height);
      if (!texture_) return;
      SDL_UpdateTexture(texture_, nullptr, image.pixels.data(), size.width * 4);
    }
    texture_size_ = size;
    uploaded_ = image;
    scaler_.PictureChanged();
    redraw_all_ = true;
  } else if (framebuffer_) {
    // What changed, row by row: only that is drawn again.
    if (!PictureChanges(image)) return;  // the same picture: nothing to show
  } else {
    // Only the lines that changed go up.
    const std::size_t row_bytes = static_cast<std::size_t>(size.width) * 4;
    int first = -1, last = -1;
    for (int y = 0; y < size.height; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * size.width;
      if (std::memcmp(image.pixels.data() + at, uploaded_.pixels.data() + at, row_bytes) != 0) {
        if (first < 0) first = y;
        last = y;
      }
    }
    if (first < 0) return;  // the same picture: nothing to show
    const std::size_t at = static_cast<std::size_t>(first) * size.width;
    const SDL_Rect rows{0, first, size.width, last - first + 1};
    SDL_UpdateTexture(texture_, &rows, image.pixels.data() + at, static_cast<int>(row_bytes));
    std::memcpy(uploaded_.pixels.data() + at, image.pixels.data() + at,
                row_bytes * static_cast<std::size_t>(rows.h));
    scaler_.PictureChanged();
  }
  PresentFrame(now_us);
}

bool WindowDisplay::PictureChanges(const render::Image& image) {
  const std::size_t width = static_cast<std::size_t>(image.width);
  changes_.resize(static_cast<std::size_t>(image.height));
  bool any = false;
  for (std::size_t y = 0; y < changes_.size(); ++y) {
    const std::uint32_t* now = image.pixels.data() + y * width;
    std::uint32_t* before = uploaded_.pixels.data() + y * width;
    if (std::memcmp(now, before, width * sizeof *now) == 0) continue;
    std::size_t first = 0, last = width;
    while (now[first] == before[first]) ++first;
    while (now[last - 1] == before[last - 1]) --last;
    std::memcpy(before + first, now + first, (last - first) * sizeof *now);
    // Added to what changed before and is not drawn yet (a frame held back).
    RowChange& change = changes_[y];
    change = change.empty() ? RowChange{int(first), int(last - 1)}
                            : RowChange{std::min(change.first, int(first)),
                                        std::max(change.last, int(last - 1))};
    any = true;
  }
  return any;
}

void WindowDisplay::PresentFrame(std::uint64_t now_us) {
  if (ever_presented_ && now_us < last_present_us_ + present_interval_us_) {
    // The newest frame goes up at the display's next refresh.
    present_pending_ = true;
    pending_at_us_ = last_present_us_ + present_interval_us_;
    return;
  }
  present_pending_ = false;
  ever_presented_ = true;
  last_present_us_ = now_us;
  Draw();
  if (stats_) {
    if (first_frame_realtime_ns_ == 0) {
      first_frame_realtime_ns_ = RealtimeNanos();
      first_present_us_ = now_us;
    }
    ++presents_;
    if (key_arrived_ns_ != 0) {
      const std::int64_t latency = SteadyNanos() - key_arrived_ns_;
      ++latency_count_;
      latency_sum_ns_ += latency;
      latency_max_ns_ = std::max(latency_max_ns_, latency);
      key_arrived_ns_ = 0;
    }
  }
}

void WindowDisplay::Redraw() {
  redraw_all_ = true;
  Draw();
}

void WindowDisplay::Draw() {
  if (window_gone_) return;
  if (framebuffer_) {
    DrawFramebuffer();
    return;
  }
  if (!renderer_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Rect r = PictureRect(config_.aspect, {width, height}, texture_size_);
    scaler_.Draw(renderer_, texture_, texture_size_, SDL_Rect{r.x, r.y, r.width, r.height});
  }
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::DrawFramebuffer() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made again after a resize
  if (!surface) return;
  // A new surface (the window resized) holds nothing of ours.
  if (surface != drawn_surface_ || surface->w != drawn_size_.width ||
      surface->h != drawn_size_.height) {
    redraw_all_ = true;
  }
  drawn_surface_ = surface;
  drawn_size_ = {surface->w, surface->h};
  if (texture_size_.width == 0) {
    SDL_FillRect(surface, nullptr, 0);
    SDL_UpdateWindowSurface(window_);
    return;
  }
  const Rect r = PictureRect(config_.aspect, {surface->w, surface->h}, texture_size_);
  if (redraw_all_) {
    // Black around the picture only: the picture covers the rest.
    const SDL_Rect around[] = {
        {0, 0, surface->w, r.y},
        {0, r.y + r.height, surface->w, surface->h - r.y - r.height},
        {0, r.y, r.x, r.height},
        {r.x + r.width, r.y, surface->w - r.x - r.width, r.height},
    };
    for (const SDL_Rect& rect : around) {
      if (rect.w > 0 && rect.h > 0) SDL_FillRect(surface, &rect, 0);
    }
  }
  const SDL_Rect drawn = scaler_.DrawOnSurface(uploaded_.pixels, texture_size_, surface,
                                               SDL_Rect{r.x, r.y, r.width, r.height},
                                               redraw_all_ ? nullptr : &changes_);
  changes_.assign(changes_.size(), RowChange{});
  if (redraw_all_) {
    redraw_all_ = false;
    SDL_UpdateWindowSurface(window_);
  } else if (drawn.w > 0 && drawn.h > 0) {
    SDL_UpdateWindowSurfaceRects(window_, &drawn, 1);
  }
}

void WindowDisplay::Update(std::uint64_t now_us) {
  program_offset_us_ = SteadyNanos() / 1000 - static_cast<std::int64_t>(now_us);
  if (pointer_shown_ && now_us >= pointer_hide_at_us_) {
    SDL_ShowCursor(SDL_DISABLE);
    pointer_shown_ = false;
    pointer_hide_at_us_ = platform::kForever;
  }
  if (now_us >= title_restore_at_us_) {
    SDL_SetWindowTitle(window_, config_.title.c_str());
    title_restore_at_us_ = platform::kForever;
  }
  if (!picture_.has_frame()) return;
  if (picture_.BlinkChanged(now_us)) {
    Render(now_us);
    return;
  }
  if (present_pending_ && now_us >= pending_at_us_) PresentFrame(now_us);
}

std::uint64_t WindowDisplay::NextDueMicros(std::uint64_t now_us) {
  std::uint64_t next = std::min(pointer_hide_at_us_, title_restore_at_us_);
  if (present_pending_) next = std::min(next, pending_at_us_);
  next = std::min(next, picture_.NextChange(now_us));
  return next;
}

void WindowDisplay::WaitEvents(std::uint64_t timeout_us, std::vector<live::InputEvent>& out) {
  SDL_Event event;
  int got;
  if (x11_.fd >= 0) {
    got = WaitX11(timeout_us, event);
  } else if (timeout_us == platform::kForever) {
    got = SDL_WaitEvent(&event);
  } else {
    // Whole milliseconds, rounded up: the wait ends at or just after the
    // moment due, never in a spin just before it.
    const std::uint64_t ms = (timeout_us + 999) / 1000;
    got = SDL_WaitEventTimeout(
        &event, static_cast<int>(std::min<std::uint64_t>(ms, std::numeric_limits<int>::max())));
  }
  while (got) {
    HandleEvent(event, out);
    got = SDL_PollEvent(&event);
  }
  // Destroyed from outside: the end of a closed window.
  if (!window_gone_ && (WatchedWindowGone() || destroy_watch_.Destroyed())) window_gone_ = true;
  if (window_gone_) out.push_back({live::InputEvent::Kind::kClose, {}});
}

int WindowDisplay::WaitX11(std::uint64_t timeout_us, SDL_Event& event) {
  // SDL reads what the connection has; only when nothing came does the
  // thread sleep, on the connection and on the signal watcher's pipe.
  if (SDL_PollEvent(&event)) return 1;
  if (window_gone_ || WatchedWindowGone() || destroy_watch_.Destroyed() || PendingEndSignal()) {
    return 0;
  }
  struct pollfd fds[3] = {
      {x11_.fd, POLLIN, 0}, {wake_[0], POLLIN, 0}, {destroy_watch_.fd(), POLLIN, 0}};
  int ms = -1;
  if (timeout_us != platform::kForever) {
    // Whole milliseconds, rounded up: the wait ends at or just after the
    // moment due, never in a spin just before it.
    ms = static_cast<int>(
        std::min<std::uint64_t>((timeout_us + 999) / 1000, std::numeric_limits<int>::max()));
  }
  ::poll(fds, 3, ms);  // (a negative fd is not polled)
  char drain[16];
  while (wake_[0] >= 0 && ::read(wake_[0], drain, sizeof drain) > 0) {
  }
  return SDL_PollEvent(&event);
}

void WindowDisplay::HandleEvent(const SDL_Event& event, std::vector<live::InputEvent>& out) {
  switch (event.type) {
    case SDL_QUIT:
      out.push_back({live::InputEvent::Kind::kClose, {}});
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          Redraw();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          out.push_back({live::InputEvent::Kind::kClose, {}});
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key, out);
      break;
    case SDL_MOUSEMOTION:
      if (!pointer_shown_) SDL_ShowCursor(SDL_ENABLE);
      pointer_shown_ = true;
      pointer_hide_at_us_ = ProgramMicros() + kPointerHideUs;
      break;
    case SDL_RENDER_TARGETS_RESET:
      scaler_.PictureChanged();
      Redraw();
      break;
    case SDL_TEXTINPUT:
      // Text with no key before it (an input method's).
      for (platform::KeyEntry& key : TextToKeys(event.text.text, 0)) KeyTyped(std::move(key), out);
      break;
    default:
      break;
  }
}

void WindowDisplay::HandleKeyDown(const SDL_KeyboardEvent& down,
                                  std::vector<live::InputEvent>& out) {
  switch (HostKeyOf(down.keysym.scancode, down.keysym.mod)) {
    case HostKey::kScreenshot:
      if (!down.repeat) Screenshot();
      return;
    case HostKey::kToggleMute:
      if (!down.repeat) out.push_back({live::InputEvent::Kind::kToggleMute, {}});
      return;
    case HostKey::kNone:
      break;
  }
  KeyAction action = TranslateKeyDown(down.keysym.scancode, down.keysym.mod);
  // The text a key types is queued right behind its key-down event.
  SDL_Event text;
  const bool has_text =
      SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
      text.type == SDL_TEXTINPUT;
  if (has_text) SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);

  switch (action.kind) {
    case KeyAction::Kind::kBreak:
      out.push_back({live::InputEvent::Kind::kBreak, {}});
      return;
    case KeyAction::Kind::kToggleFullscreen:
      if (!down.repeat) ToggleFullscreen();
      return;
    default:
      break;
  }
  const bool ctrl_or_alt = (down.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
  for (platform::KeyEntry& key :
       keys::KeysTyped(std::move(action), has_text ? text.text.text : "", ctrl_or_alt)) {
    KeyTyped(std::move(key), out);
  }
}

void WindowDisplay::KeyTyped(platform::KeyEntry key, std::vector<live::InputEvent>& out) {
  if (stats_) key_arrived_ns_ = SteadyNanos();
  out.push_back({live::InputEvent::Kind::kKey, std::move(key)});
}

void WindowDisplay::ToggleFullscreen() {
  if (window_gone_) return;
  if (window_manager_) {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else if (own_fullscreen_) {
    // Nobody honours the full-screen state without a window manager: the
    // window itself is moved over the display and back.
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    own_fullscreen_ = false;
  } else {
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0) {
      return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    own_fullscreen_ = true;
  }
  Redraw();
}

void WindowDisplay::Screenshot() {
  if (!picture_.has_frame()) return;
  // The picture --png writes of this moment.
  render::IndexedImage picture;
  render::RenderFrame(picture_.frame(), render::RenderOptions{}, picture);
  render::DacTable dac;
  dac.Update(picture_.frame().dac);
  const std::filesystem::path path = NewScreenshotPath(PicturesFolder(), config_.title);
  std::string error;
  if (render::WritePng(path, picture, dac.colours(), &error)) {
    ShowNote("saved " + path.string());
  } else {
    ShowNote("screenshot not saved");
    std::fprintf(stderr, "%s: screenshot: %s\n", config_.title.c_str(), error.c_str());
  }
}

void WindowDisplay::ShowNote(const std::string& note) {
  if (!window_) return;
  SDL_SetWindowTitle(window_, (config_.title + " - " + note).c_str());
  title_restore_at_us_ = ProgramMicros() + kNoteUs;
}

std::uint64_t WindowDisplay::ProgramMicros() const {
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(SteadyNanos() / 1000 - program_offset_us_, 0));
}

void WindowDisplay::ReportStats() const {
  std::fprintf(stderr, "window: renderer %s, frames put up at least %llu us apart\n",
               renderer_name_.c_str(), static_cast<unsigned long long>(present_interval_us_));
  if (presents_ > 1 && last_present_us_ > first_present_us_) {
    std::fprintf(stderr,
                 "window: %d frames from the program, %d put on the window (%.1f a second)\n",
                 shows_, presents_,
                 (presents_ - 1) * 1e6 / static_cast<double>(last_present_us_ - first_present_us_));
  }
  if (first_frame_realtime_ns_ != 0) {
    std::fprintf(stderr, "window: first frame at realtime %lld.%09lld, program time %llu us\n",
                 static_cast<long long>(first_frame_realtime_ns_ / 1000000000),
                 static_cast<long long>(first_frame_realtime_ns_ % 1000000000),
                 static_cast<unsigned long long>(first_present_us_));
  }
  if (latency_count_ > 0) {
    std::fprintf(stderr, "window: key to frame on screen: %d keys, mean %.3f ms, max %.3f ms\n",
                 latency_count_, latency_sum_ns_ / 1e6 / latency_count_, latency_max_ns_ / 1e6);
  }
}

}  // namespace host::window
