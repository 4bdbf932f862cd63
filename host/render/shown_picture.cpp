// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/render/shown_picture.h"

#include "platform/clock.h"
#include "platform/host_link.h"

namespace host::render {

namespace {

std::uint64_t RefreshIndex(std::uint64_t t_us) {
  return t_us * platform::kRefreshHz / 1000000;
}

std::uint64_t RefreshTime(std::uint64_t n) {
  return (n * 1000000 + platform::kRefreshHz - 1) / platform::kRefreshHz;
}

}  // namespace

BlinkPhase BlinkPhaseAt(std::uint64_t t_us) {
  const std::uint64_t n = RefreshIndex(t_us);
  return {((n / 16) & 1) == 0, ((n / 8) & 1) == 0};
}

std::uint64_t NextBlinkChange(std::uint64_t t_us, bool cursor) {
  const std::uint64_t period = cursor ? 8 : 16;
  return RefreshTime((RefreshIndex(t_us) / period + 1) * period);
}

void ShownPicture::Show(const platform::VgaState& vga) {
  shown_ = &vga;
  if (vga.mode == platform::kModeGraphics) {
    blinking_ = cursor_shown_ = false;
  } else {
    dac_.Update(vga.dac);
    blinking_ = TextBlinks(vga, dac_);
    cursor_shown_ = CursorShows(vga);
  }
}

const Image& ShownPicture::Draw(std::uint64_t now_us) {
  const BlinkPhase phase = BlinkPhaseAt(now_us);
  RenderOptions options;
  options.blink_on = phase.characters_on;
  options.cursor_visible_phase = phase.cursor_on;
  options.dots = dots_;
  RenderFrame(*shown_, dac_, options, image_);
  drawn_phase_ = phase;
  return image_;
}

const Image& ShownPicture::DrawStill() {
  RenderOptions options;
  options.dots = dots_;
  RenderFrame(*shown_, dac_, options, image_);
  return image_;
}

bool ShownPicture::Blinks() const {
  return shown_ && shown_->mode != platform::kModeGraphics && (blinking_ || cursor_shown_);
}

bool ShownPicture::BlinkChanged(std::uint64_t now_us) const {
  if (!Blinks()) return false;
  const BlinkPhase phase = BlinkPhaseAt(now_us);
  return (blinking_ && phase.characters_on != drawn_phase_.characters_on) ||
         (cursor_shown_ && phase.cursor_on != drawn_phase_.cursor_on);
}

std::uint64_t ShownPicture::NextChange(std::uint64_t now_us) const {
  return Blinks() ? NextBlinkChange(now_us, cursor_shown_) : platform::kForever;
}

}  // namespace host::render
