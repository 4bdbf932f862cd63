// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual_host.h"

#include "platform/frame_tracker.h"
#include "platform/keyboard.h"
#include "platform/run_error.h"
#include "platform/timer.h"

namespace platform {

void VirtualHost::Type(KeyEntry key, std::uint64_t at_us) {
  script_.emplace_back(at_us, std::move(key));
}

void VirtualHost::TypeChar(std::uint8_t character, std::uint64_t at_us) {
  Type({character, 0, false, std::string(1, static_cast<char>(character))}, at_us);
}

void VirtualHost::TypeExtended(std::uint8_t scan, std::uint64_t at_us) {
  Type({0, scan, false, "ext:" + std::to_string(scan)}, at_us);
}

void VirtualHost::TypeBreak(std::uint64_t at_us) {
  Type({0, 0, true, "ctrl-break"}, at_us);
}

void VirtualHost::Feed() {
  while (!script_.empty() && script_.front().first <= now_us_ && !Keyboard().Full()) {
    Keyboard().Push(std::move(script_.front().second));
    script_.pop_front();
  }
}

void VirtualHost::WaitUntil(std::uint64_t until_us) {
  if (until_us > now_us_) now_us_ = until_us;
  RunTimerUntil(now_us_);
  Feed();
}

void VirtualHost::WaitForKey(std::uint64_t deadline_us) {
  Feed();
  if (!Keyboard().Empty()) return;
  if (script_.empty()) Halt(124);
  std::uint64_t next = script_.front().first;
  WaitUntil(deadline_us != kForever && next > deadline_us ? deadline_us : next);
}

void VirtualHost::Present() {
  MarkPresented();
  ++presents_;
}

void VirtualHost::KeyTaken(const KeyEntry& key) {
  keys_taken_.push_back(key.name);
  Feed();
}

}  // namespace platform
