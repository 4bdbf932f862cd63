// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC's monitor and keyboard as an SDL2 window: frames drawn by the
// picture renderer into a streaming texture and scaled into the window,
// text-mode blinking, and key events turned into BIOS keys.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/host_options.h"
#include "host/live/live_host.h"
#include "host/native/end_signal_watch.h"
#include "host/render/picture.h"
#include "host/render/shown_picture.h"
#include "host/window/picture_scaler.h"
#include "host/window/window_layout.h"
#include "host/window/x11_window.h"
#include "platform/vga_state.h"

namespace host::window {

struct WindowConfig {
  std::string title;
  std::optional<int> scale;  // unset: the largest that fits the desktop
  bool fullscreen = false;
  Aspect aspect = Aspect::k4x3;
  Scaling scaling = Scaling::kSharp;
  int dots = 9;
};

class WindowDisplay : public live::LiveDisplay {
 public:
  explicit WindowDisplay(WindowConfig config);
  ~WindowDisplay() override;
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  bool Open(std::string* error) override;
  bool OpenRefusedAnOption() const override { return refused_option_; }
  void Close() override;
  void Show(const platform::VgaState& vga, std::uint64_t now_us) override;
  void Update(std::uint64_t now_us) override;
  std::uint64_t NextDueMicros(std::uint64_t now_us) override;
  void WaitEvents(std::uint64_t timeout_us, std::vector<live::InputEvent>& out) override;
  // In the title bar for a few seconds.
  void ShowNote(const std::string& note) override;

 private:
  // The window's size: `--scale`, or the largest whole multiple that fits
  // the desktop with the window's frame; false when `--scale` does not fit.
  // Open's steps: the video subsystem, the thread that turns an end signal
  // into a wake-up, the window sized and shown, the display's refresh.
  bool InitVideo(std::string* error);
  void StartSignalWake();
  bool CreateHiddenWindow(std::string* error);
  void MeasureRefresh();
  bool SizeWindow(std::string* error);
  // The window shown: sized again once to the frame SDL then tells, where
  // it was guessed, and centred with its frame on the usable area.
  void FitShownFrame();
  bool CreateRenderer(std::string* error);
  // No GPU: the picture goes straight into the window's framebuffer, with
  // no renderer (sets framebuffer_ when the window has one).
  void UseFramebuffer();
  // Renders the frame last shown for the blink phase of `now_us` and uploads
  // the lines that differ from what the texture holds.
  void Render(std::uint64_t now_us);
  // Puts the texture on the window now, or at the display's next refresh
  // when the last frame went up less than a refresh ago.
  void PresentFrame(std::uint64_t now_us);
  // Draws what changed since the last draw (Redraw: everything) and puts it up.
  void Redraw();
  void Draw();
  void DrawFramebuffer();
  // Without a renderer: the rows of `image` that differ from what the
  // framebuffer was drawn from, added to changes_ and copied there; false
  // when nothing differs.
  bool PictureChanges(const render::Image& image);
  void HandleEvent(const SDL_Event& event, std::vector<live::InputEvent>& out);
  void HandleKeyDown(const SDL_KeyboardEvent& key, std::vector<live::InputEvent>& out);
  void KeyTyped(platform::KeyEntry key, std::vector<live::InputEvent>& out);
  void ToggleFullscreen();
  // The event wait on X11: SDL's events, else a poll on the connection and
  // the wake-up pipe; 1 with an event in `event`.
  int WaitX11(std::uint64_t timeout_us, SDL_Event& event);
  // The --png picture of the frame shown, into the user's pictures folder.
  void Screenshot();
  // Program time from the steady clock (the display's own timers).
  std::uint64_t ProgramMicros() const;
  void ReportStats() const;

  WindowConfig config_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // with a renderer
  bool framebuffer_ = false;        // without: the window's own pixels
  bool video_initialised_ = false;
  Size texture_size_;
  PictureScaler scaler_;
  // Wakes the event wait with an event of our own (and a byte in wake_)
  // when a signal ends the run.
  EndSignalWatch signal_watch_;
  int wake_[2] = {-1, -1};
  X11Window x11_;               // fd -1 when not X11
  bool window_manager_ = true;  // without one, full screen is our own
  SDL_Rect usable_{};           // the desktop's usable area
  bool frame_guessed_ = false;  // nobody told the frame before the window showed
  int scale_ = 1;
  bool own_fullscreen_ = false;  // the window moved over the display
  SDL_Rect windowed_{};          // and where it was before
  DestroyWatch destroy_watch_;
  bool window_gone_ = false;  // destroyed from outside

  render::ShownPicture picture_;  // the frame last shown, drawn with its blink
  render::Image uploaded_;        // what the texture (or the framebuffer) was drawn from
  // Without a renderer: what changed in uploaded_ since the framebuffer was
  // drawn, the surface it was drawn on, and whether it must be drawn whole.
  std::vector<RowChange> changes_;
  SDL_Surface* drawn_surface_ = nullptr;
  Size drawn_size_;
  bool redraw_all_ = true;

  std::uint64_t present_interval_us_ = 1000000 / 70;
  bool present_pending_ = false;
  bool ever_presented_ = false;
  std::uint64_t last_present_us_ = 0;
  std::uint64_t pending_at_us_ = 0;

  // Steady clock minus program time, learnt at each Show and Update.
  std::int64_t program_offset_us_ = 0;
  // The mouse pointer hides when it has not moved for a while.
  bool pointer_shown_ = true;
  std::uint64_t pointer_hide_at_us_ = platform::kForever;
  // A note in the title bar until this moment of program time.
  std::uint64_t title_restore_at_us_ = platform::kForever;

  // Diagnostics (KORMALINTA_WINDOW_STATS): when the first frame went up, and
  // from a key's arrival to the frame it changed.
  bool stats_ = false;
  std::int64_t first_frame_realtime_ns_ = 0;
  std::uint64_t first_present_us_ = 0;
  int shows_ = 0, presents_ = 0;
  std::int64_t key_arrived_ns_ = 0;
  int latency_count_ = 0;
  std::int64_t latency_sum_ns_ = 0, latency_max_ns_ = 0;
  std::string renderer_name_;
  bool refused_option_ = false;
};

}  // namespace host::window
