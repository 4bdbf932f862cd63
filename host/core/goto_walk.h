// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The deep start (--goto A:P): the keys that lead from the reader's contents
// menu to page P of article A, typed one at a time whenever the program
// waits for a key with none in the buffer, as a person would. The walk
// knows nothing of the reader's code: it watches the screen. In the menu a
// Down that brings back the screen the menu started with has gone round
// past the last article (the menu wraps), so an Up goes back to it; in an
// article a Down that leaves the screen as it was has met the last page.
// Either way the walk stops at the last one, as the keys would, and says so.
// Every host runs the walk on the virtual clock, the intro's waits included.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/core/host_options.h"
#include "platform/keyboard.h"
#include "platform/vga_state.h"

namespace host {

class GotoWalk {
 public:
  // The walk to `target` on the screen `vga` (the PC's).
  GotoWalk(GotoTarget target, const platform::VgaState& vga) : target_(target), vga_(vga) {}

  // The program waits for a key and the buffer is empty: the walk's next
  // key, read against the screen shown now; nothing once the target is
  // reached (then done() holds).
  std::optional<platform::KeyEntry> NextKey();
  bool done() const { return stage_ == Stage::kDone; }
  // What a person should be told when the target was past the end ("--goto
  // 9:1: the issue has 6 articles; showing article 6"), else empty.
  const std::string& note() const { return note_; }

 private:
  enum class Stage { kMenuStart, kMenu, kBackToLast, kOpening, kPages, kDone };
  using Screen = std::array<std::uint8_t, platform::kTextMemoryBytes + 1>;
  Screen Shown() const;
  std::optional<platform::KeyEntry> Finish();

  GotoTarget target_;
  const platform::VgaState& vga_;
  Stage stage_ = Stage::kMenuStart;
  Screen first_menu_{}, last_{};
  int article_ = 1, page_ = 1;
  std::string note_;
};

}  // namespace host
