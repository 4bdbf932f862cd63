// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/page_display.h"

#include "host/keys/bios_keys.h"
#include "host/web/page_bridge.h"
#include "platform/host_link.h"

namespace host::web {

namespace {

// With the virtual clock the page gets control back at least this often
// (wall time), so that it stays live through long stretches of program time.
constexpr double kVirtualYieldMs = 15;

}  // namespace

bool PageDisplay::Open(std::string* /*error*/) {
  last_yield_ms_ = page::NowMillis();
  return true;
}

void PageDisplay::Close() {
  if (!picture_.has_frame()) return;
  const render::Image& image = picture_.DrawStill();
  page::ShowFrame(image.pixels.data(), image.width, image.height);
}

void PageDisplay::Draw(std::uint64_t now_us) {
  const render::Image& image = picture_.Draw(now_us);
  page::ShowFrame(image.pixels.data(), image.width, image.height);
}

void PageDisplay::Show(const platform::VgaState& vga, std::uint64_t now_us) {
  picture_.Show(vga);
  Draw(now_us);
}

void PageDisplay::Update(std::uint64_t now_us) {
  if (picture_.BlinkChanged(now_us)) Draw(now_us);
}

std::uint64_t PageDisplay::NextDueMicros(std::uint64_t now_us) {
  return picture_.NextChange(now_us);
}

void PageDisplay::WaitEvents(std::uint64_t timeout_us, std::vector<live::InputEvent>& out) {
  if (!virtual_clock_) {
    // With no audio pulling samples the ticks wake nothing: those due run
    // at the next wake-up, so a muted menu costs no CPU.
    page::WaitEvents(timeout_us == platform::kForever ? -1.0
                                                      : static_cast<double>(timeout_us) / 1000.0);
  } else if (timeout_us == platform::kForever) {
    page::WaitEvents(-1);  // nothing is due: the clock stands until a key comes
    last_yield_ms_ = page::NowMillis();
  } else {
    if (page::NowMillis() - last_yield_ms_ >= kVirtualYieldMs) {
      page::WaitEvents(0);
      last_yield_ms_ = page::NowMillis();
    }
    if (queued_.empty()) virtual_now_us_ += timeout_us;
  }
  for (live::InputEvent& event : queued_) out.push_back(std::move(event));
  queued_.clear();
}

bool PageDisplay::KeyDown(std::string_view code, std::string_view text, keys::Modifiers mods) {
  keys::KeyAction action = keys::TranslateKeyDown(keys::KeyCodeFromDomCode(code), mods);
  switch (action.kind) {
    case keys::KeyAction::Kind::kBreak:
      Queue({live::InputEvent::Kind::kBreak, {}});
      return false;
    case keys::KeyAction::Kind::kToggleFullscreen:
      return true;
    default:
      break;
  }
  const bool ctrl_or_alt = mods.ctrl || mods.left_alt || mods.right_alt;
  for (platform::KeyEntry& key : keys::KeysTyped(std::move(action), text, ctrl_or_alt)) {
    Queue({live::InputEvent::Kind::kKey, std::move(key)});
  }
  return false;
}

}  // namespace host::web
