// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a live display shows: the PC's frame last shown, drawn by the picture
// renderer for the blink phase of the moment, and when blinking next changes
// it. The window and the page draw through it; the terminal shows text as
// text and blinks in its own way.
#include <cstdint>

#include "host/render/picture.h"
#include "platform/vga_state.h"

namespace host::render {

// Text-mode blinking counted in display refreshes of program time (70 Hz):
// attribute bit 7 shows the character for 16 refreshes and hides it for 16;
// the cursor is shown for 8 and hidden for 8.
struct BlinkPhase {
  bool characters_on = true;
  bool cursor_on = true;
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

BlinkPhase BlinkPhaseAt(std::uint64_t t_us);

// The first moment after `t_us` where the character blink (and, when
// `cursor` is set, the cursor blink) changes.
std::uint64_t NextBlinkChange(std::uint64_t t_us, bool cursor);

class ShownPicture {
 public:
  // `dots`: the width of a text cell, 9 or 8.
  explicit ShownPicture(int dots = 9) : dots_(dots) {}

  // A new frame: `vga` is the PC's record of the frame shown
  // (the PC's frames.shown), unchanged until the next Show.
  void Show(const platform::VgaState& vga);
  bool has_frame() const { return shown_ != nullptr; }
  // The frame last shown (only with has_frame()).
  const platform::VgaState& frame() const { return *shown_; }

  // Draws the frame for the blink phase of `now_us` into image().
  const Image& Draw(std::uint64_t now_us);
  // Draws the frame as a snapshot does (characters shown, no cursor): a
  // closing screen that stays.
  const Image& DrawStill();
  const Image& image() const { return image_; }
  const DacTable& dac() const { return dac_; }

  // Whether the blink phase at `now_us` looks different from the one drawn.
  bool BlinkChanged(std::uint64_t now_us) const;
  // The next moment blinking changes the picture; platform::kForever for none.
  std::uint64_t NextChange(std::uint64_t now_us) const;

 private:
  bool Blinks() const;

  int dots_;
  const platform::VgaState* shown_ = nullptr;  // the PC's frame last shown, kept there
  bool blinking_ = false;                      // some visible character has attribute bit 7
  bool cursor_shown_ = false;
  BlinkPhase drawn_phase_;
  DacTable dac_;
  Image image_;
};

}  // namespace host::render
