// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/web_host.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "host/keys/bios_keys.h"
#include "host/web/page_bridge.h"
#include "music/opl_emulator.h"
#include "platform/frame_tracker.h"
#include "platform/keyboard.h"
#include "platform/run_error.h"
#include "platform/timer.h"

namespace host::web {

namespace {

WebHost* g_active = nullptr;

// With the virtual clock the page gets control back at least this often
// (wall time), so that it stays live through long stretches of program time.
constexpr double kVirtualYieldMs = 15;

// The audio falls this far behind program time only when the page stopped
// pulling samples (a hidden tab): it then picks up at the present.
constexpr std::uint64_t kAudioCatchUpUs = 1000000;

}  // namespace

WebHost* ActiveHost() {
  return g_active;
}

WebHost::WebHost(WebHostConfig config) : config_(std::move(config)) {
  g_active = this;
}

WebHost::~WebHost() {
  if (g_active == this) g_active = nullptr;
}

void WebHost::AfterBoot() {
  origin_ms_ = page::NowMillis();
  last_yield_ms_ = origin_ms_;
  samples_.Start(0);
  if (config_.go_to) walk_.emplace(*config_.go_to);
  Feed(0);
}

void WebHost::WalkWait(std::uint64_t until_us, bool for_key) {
  if (!for_key) {
    platform::RunTimerUntil(until_us);
    walk_us_ = std::max(walk_us_, until_us);
    return;
  }
  if (!platform::Keyboard().Empty()) return;
  if (std::optional<platform::KeyEntry> key = walk_->NextKey()) {
    platform::Keyboard().Push(*key);
    return;
  }
  // There: the page's clock, the music and the script go on from here.
  if (!walk_->note().empty()) std::fprintf(stderr, "magview: %s\n", walk_->note().c_str());
  origin_ms_ = page::NowMillis() - static_cast<double>(walk_us_) / 1000.0;
  last_yield_ms_ = page::NowMillis();
  virtual_now_us_ = walk_us_;
  keys_from_us_ = walk_us_;
  samples_.SkipTo(samples_.FramesBefore(walk_us_));
  picture_.Show(platform::ShownFrame());
  Draw(walk_us_);
}

std::uint64_t WebHost::NowMicros() {
  if (Walking()) return walk_us_;
  if (config_.virtual_clock) return virtual_now_us_;
  const double elapsed = page::NowMillis() - origin_ms_;
  return elapsed <= 0 ? 0 : static_cast<std::uint64_t>(elapsed * 1000.0);
}

void WebHost::Feed(std::uint64_t now_us) {
  if (Walking()) return;
  // The script types as the buffer has room: none of its keys is lost.
  while (next_key_ < config_.keys.size() &&
         config_.keys[next_key_].at_us + keys_from_us_ <= now_us && !platform::Keyboard().Full()) {
    platform::Keyboard().Push(config_.keys[next_key_].key);
    ++next_key_;
  }
}

void WebHost::RecordSamples(const std::int16_t* samples, std::size_t count,
                            std::uint64_t first_frame) {
  const std::uint64_t wanted =
      config_.record_audio_us * static_cast<std::uint64_t>(music::kSampleRate) / 1000000;
  if (first_frame >= wanted) return;
  page::RecordSamples(
      samples, static_cast<std::size_t>(std::min<std::uint64_t>(count, wanted - first_frame)));
}

void WebHost::RenderAudioTo(std::uint64_t t_us) {
  // Virtual clock: the waits render the music, as the headless host does.
  std::array<std::int16_t, 2048> buffer;
  const std::uint64_t due = samples_.FramesBefore(t_us);
  while (samples_.frames_done() < due) {
    const std::uint64_t first = samples_.frames_done();
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(due - first, buffer.size()));
    samples_.Fill(buffer.data(), n);
    RecordSamples(buffer.data(), n, first);
  }
}

void WebHost::FillAudio(std::int16_t* out, std::size_t frames) {
  if (config_.virtual_clock) {
    std::fill_n(out, frames, std::int16_t{0});
    return;
  }
  const std::uint64_t now_frame = samples_.FramesBefore(NowMicros());
  const std::uint64_t lag = samples_.FramesBefore(kAudioCatchUpUs);
  // Nothing pulled samples for a while (muted, a hidden tab): the ticks ran
  // in the waits, and the sound picks up at the present.
  if (samples_.frames_done() + lag < now_frame) samples_.SkipTo(now_frame);
  const std::uint64_t first = samples_.frames_done();
  samples_.Fill(out, frames);
  RecordSamples(out, frames, first);
}

std::uint64_t WebHost::FillAudioFrom(std::int16_t* out, std::size_t frames, std::uint64_t first) {
  if (config_.virtual_clock) {
    std::fill_n(out, frames, std::int16_t{0});
    return first;
  }
  samples_.SkipTo(first);
  const std::uint64_t at = samples_.frames_done();
  samples_.Fill(out, frames);
  RecordSamples(out, frames, at);
  return at;
}

void WebHost::Finish() {
  if (!picture_.has_frame()) return;
  const render::Image& image = picture_.DrawStill();
  page::ShowFrame(image.pixels.data(), image.width, image.height);
}

void WebHost::Draw(std::uint64_t now_us) {
  const render::Image& image = picture_.Draw(now_us);
  page::ShowFrame(image.pixels.data(), image.width, image.height);
}

void WebHost::Service(std::uint64_t now_us) {
  Feed(now_us);
  if (config_.virtual_clock) {
    RenderAudioTo(now_us);
  } else if (!page::AudioRunning() ||
             samples_.frames_done() + samples_.FramesBefore(kAudioCatchUpUs) <
                 samples_.FramesBefore(now_us)) {
    // No audio pulls samples (muted by the browser, not started): the
    // ticks run here.
    platform::RunTimerUntil(now_us);
  }
  if (picture_.BlinkChanged(now_us)) Draw(now_us);
}

std::uint64_t WebHost::NextDue(std::uint64_t now_us, std::uint64_t until_us) const {
  std::uint64_t next = until_us;
  if (next_key_ < config_.keys.size() && !platform::Keyboard().Full()) {
    next = std::min(next, config_.keys[next_key_].at_us + keys_from_us_);
  }
  next = std::min(next, picture_.NextChange(now_us));
  return next;
}

void WebHost::Handle(const Event& event, bool for_key) {
  if (!event.is_break) {
    // A full buffer loses the key, as the BIOS did.
    platform::Keyboard().Push(event.key);
    return;
  }
  // The console halts when it reads the break; a program that is not
  // reading keys, or a full buffer, ends the run here instead.
  if (for_key && !platform::Keyboard().Full()) {
    platform::KeyEntry entry;
    entry.is_break = true;
    entry.name = "ctrl-break";
    platform::Keyboard().Push(std::move(entry));
    break_waiting_ = true;
    return;
  }
  throw platform::ProgramHalt{platform::kExitBreak, {}, {}};
}

void WebHost::Wait(std::uint64_t until_us, bool for_key) {
  if (Walking()) {
    WalkWait(until_us, for_key);
    if (Walking() || !platform::Keyboard().Empty()) return;
  }
  if (platform::ScreenChangedSincePresent()) Present();
  for (;;) {
    const std::uint64_t now = NowMicros();
    Service(now);
    if (for_key && !platform::Keyboard().Empty()) return;
    if (now >= until_us) return;
    if (!for_key && break_waiting_) throw platform::ProgramHalt{platform::kExitBreak, {}, {}};
    if (config_.virtual_clock) {
      virtual_now_us_ = now;
      const std::uint64_t next = NextDue(now, until_us);
      const double wall = page::NowMillis();
      if (next == platform::kForever) {
        page::WaitEvents(-1);  // nothing is due: the clock stands until a key comes
        last_yield_ms_ = page::NowMillis();
      } else {
        if (wall - last_yield_ms_ >= kVirtualYieldMs) {
          page::WaitEvents(0);
          last_yield_ms_ = page::NowMillis();
        }
        if (events_.empty()) virtual_now_us_ = std::max(next, now);
      }
    } else {
      // Blink phases and script keys are due at their moments. With no
      // audio pulling samples the ticks wake nothing: those due run at the
      // next wake-up, before the program goes on, so it sees the player as
      // if each had run at its moment, and a muted menu costs no CPU.
      const std::uint64_t next = NextDue(now, until_us);
      page::WaitEvents(next == platform::kForever
                           ? -1.0
                           : static_cast<double>(next > now ? next - now : 0) / 1000.0);
    }
    std::vector<Event> events;
    events.swap(events_);
    for (const Event& event : events) Handle(event, for_key);
  }
}

void WebHost::WaitUntil(std::uint64_t until_us) {
  Wait(until_us, false);
}

void WebHost::WaitForKey(std::uint64_t deadline_us) {
  Wait(deadline_us, true);
}

void WebHost::Present() {
  if (!platform::ScreenChangedSincePresent()) return;
  platform::MarkPresented();
  if (Walking()) return;  // nothing is shown on the way
  picture_.Show(platform::ShownFrame());
  Draw(NowMicros());
}

void WebHost::KeyTaken(const platform::KeyEntry& key) {
  const std::uint64_t now = NowMicros();
  if (Walking()) return;
  if (config_.record_screens) {
    // The picture a snapshot takes: the state as it is, characters shown.
    render::Image picture;
    render::DacTable dac;
    render::RenderFrame(platform::Vga(), dac, render::RenderOptions{}, picture);
    page::RecordKeyScreen(picture.pixels.data(), picture.width, picture.height, key.name, now);
  }
  Feed(now);
}

bool WebHost::KeyDown(std::string_view code, std::string_view text, keys::Modifiers mods) {
  keys::KeyAction action = keys::TranslateKeyDown(keys::KeyCodeFromDomCode(code), mods);
  auto typed = [&](std::uint8_t scan) {
    for (platform::KeyEntry& key : keys::TextToKeys(text, scan)) {
      events_.push_back({false, std::move(key)});
    }
  };
  switch (action.kind) {
    case keys::KeyAction::Kind::kNone:
      // A key the table does not know that types a character.
      if (!text.empty() && !mods.ctrl && !mods.left_alt && !mods.right_alt) typed(0);
      break;
    case keys::KeyAction::Kind::kText:
      typed(action.key.scan);
      break;
    case keys::KeyAction::Kind::kTextOrKey:
      if (!text.empty()) {
        typed(action.key.scan);
      } else {
        events_.push_back({false, std::move(action.key)});
      }
      break;
    case keys::KeyAction::Kind::kKey:
      events_.push_back({false, std::move(action.key)});
      break;
    case keys::KeyAction::Kind::kBreak:
      events_.push_back({true, {}});
      break;
    case keys::KeyAction::Kind::kToggleFullscreen:
      return true;
  }
  return false;
}

std::string WebHost::Type(std::string_view script) {
  KeyScriptResult parsed = ParseKeyScript(script);
  if (!parsed.error.empty()) return parsed.error;
  for (ScriptedKey& key : parsed.keys) {
    if (key.at_us == 0) {
      if (key.key.is_break) {
        events_.push_back({true, {}});
      } else {
        events_.push_back({false, std::move(key.key)});
      }
    } else {
      // Keys after a wait: into the script, at their moment from now.
      key.at_us += NowMicros();
      config_.keys.push_back(std::move(key));
    }
  }
  std::stable_sort(config_.keys.begin() + static_cast<std::ptrdiff_t>(next_key_),
                   config_.keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.at_us < b.at_us; });
  return {};
}

}  // namespace host::web
