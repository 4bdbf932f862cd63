// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page as the live host's display: frames on the canvas through the one
// picture renderer with their blink, keys from DOM events through the BIOS
// key table, and the waits given back to the browser (Asyncify) until the
// next thing due or the next event from the page. On the virtual clock of
// the tests a wait takes no wall time: it moves the clock the live host
// reads to its end (the page still gets control now and then).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys/key_codes.h"
#include "host/live/live_host.h"
#include "host/render/shown_picture.h"

namespace host::web {

class PageDisplay : public live::LiveDisplay {
 public:
  explicit PageDisplay(bool virtual_clock) : virtual_clock_(virtual_clock) {}

  bool Open(std::string* error) override;
  // The closing screen stays as a snapshot draws it: no blink, no cursor.
  void Close() override;
  void Show(const platform::VgaState& vga, std::uint64_t now_us) override;
  void Update(std::uint64_t now_us) override;
  std::uint64_t NextDueMicros(std::uint64_t now_us) override;
  void WaitEvents(std::uint64_t timeout_us, std::vector<live::InputEvent>& out) override;

  // The virtual clock's program time.
  std::uint64_t virtual_now_us() const { return virtual_now_us_; }

  // From the page, while the program waits: an event for the wait to deliver.
  void Queue(live::InputEvent event) { queued_.push_back(std::move(event)); }
  // A key went down: `code` is KeyboardEvent.code, `text` the character it
  // types (KeyboardEvent.key when that is one character). True when the
  // page is to switch full screen (Alt+Enter).
  bool KeyDown(std::string_view code, std::string_view text, keys::Modifiers mods);

 private:
  void Draw(std::uint64_t now_us);

  bool virtual_clock_;
  std::uint64_t virtual_now_us_ = 0;
  double last_yield_ms_ = 0;
  std::vector<live::InputEvent> queued_;
  render::ShownPicture picture_;
};

}  // namespace host::web
