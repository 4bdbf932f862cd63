// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/goto_walk.h"

#include <algorithm>

namespace host {

namespace {

// Leads the reader to an article and page by keys, as a state machine that moves on with each
// NextKey call. It compares the screen of the moment with one kept earlier to learn whether the
// last Down met an end, so each key must have taken effect before the next call.
platform::KeyEntry Extended(std::uint8_t scan, const char* name) {
  return {0, scan, false, name};
}
const platform::KeyEntry kDown = Extended(0x50, "down");
const platform::KeyEntry kUp = Extended(0x48, "up");
const platform::KeyEntry kEnter{13, 0x1C, false, "enter"};

std::string Where(GotoTarget t) {
  return "--goto " + std::to_string(t.article) + ":" + std::to_string(t.page);
}

}  // namespace

GotoWalk::Screen GotoWalk::Shown() const {
  Screen screen{};
  std::copy(vga_.text.begin(), vga_.text.end(), screen.begin());
  screen.back() = vga_.mode;
  return screen;
}

std::optional<platform::KeyEntry> GotoWalk::Finish() {
  stage_ = Stage::kDone;
  return std::nullopt;
}

std::optional<platform::KeyEntry> GotoWalk::NextKey() {
  const Screen now = Shown();
  switch (stage_) {
    case Stage::kMenuStart:
      first_menu_ = now;
      stage_ = Stage::kMenu;
      [[fallthrough]];
    case Stage::kMenu:
      // Tested before the target, as article_ may have reached it just by wrapping. With 3
      // articles and target 4, the third Down makes article_ 4 on the first screen again: the note
      // says 3.
      if (article_ > 1 && now == first_menu_) {
        // Round past the last: the one before the first is it.
        note_ = Where(target_) + ": the issue has " + std::to_string(article_ - 1) + " article" +
                (article_ == 2 ? "" : "s") + "; showing the last";
        article_ -= 1;
        stage_ = Stage::kBackToLast;
        return kUp;
      }
      if (article_ < target_.article) {
        ++article_;
        return kDown;
      }
      stage_ = Stage::kOpening;
      return kEnter;
    case Stage::kBackToLast:
      stage_ = Stage::kOpening;
      return kEnter;
    case Stage::kOpening:
      stage_ = Stage::kPages;
      [[fallthrough]];
    case Stage::kPages:
      // last_ holds a screen only after the first Down, hence the test of page_.
      if (page_ > 1 && now == last_) {
        --page_;
        // A note from the menu is kept, and this one joined to it.
        note_ += (note_.empty() ? Where(target_) + ": " : std::string("; ")) + "article " +
                 std::to_string(article_) + " has " + std::to_string(page_) + " page" +
                 (page_ == 1 ? "" : "s") + "; showing the last";
        return Finish();
      }
      if (page_ >= target_.page) return Finish();
      last_ = now;
      ++page_;
      return kDown;
    case Stage::kDone:
      break;
  }
  return std::nullopt;
}

}  // namespace host
