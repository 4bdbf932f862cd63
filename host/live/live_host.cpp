// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/live/live_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "host/core/end_signals.h"
#include "platform/frame_tracker.h"
#include "platform/run_error.h"
#include "platform/timer.h"

namespace host::live {

namespace {

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LiveHost::LiveHost(platform::Pc& pc, std::unique_ptr<LiveDisplay> display,
                   std::unique_ptr<SoundDevice> sound, LiveHostConfig config,
                   SnapshotSink& snapshots)
    : display_(std::move(display)),
      pc_(pc),
      config_(std::move(config)),
      snapshots_(snapshots),
      audio_(std::move(sound)) {}

LiveHost::~LiveHost() {
  LiveHost::Finish();
}

bool LiveHost::Start(std::string* error) {
  if (!display_->Open(error)) return false;
  started_ = true;
  return true;
}

std::int64_t LiveHost::Nanos() const {
  return config_.steady_nanos ? config_.steady_nanos() : SteadyNanos();
}

void LiveHost::AfterBoot() {
  origin_ns_ = Nanos();
  clock_started_ = true;
  if (config_.go_to) walk_.emplace(*config_.go_to, pc_.vga);
  Feed(NowMicros());
}

void LiveHost::WalkWait(std::uint64_t until_us, bool for_key) {
  HaltOnEndSignal();
  if (!for_key) {
    pc_.timer.RunUntil(until_us);
    walk_us_ = std::max(walk_us_, until_us);
    return;
  }
  if (!pc_.keyboard.Empty()) return;
  if (std::optional<platform::KeyEntry> key = walk_->NextKey()) {
    pc_.keyboard.Push(*key);
    return;
  }
  // There: real time goes on from the moment reached, and the page is shown.
  if (!walk_->note().empty()) std::fprintf(stderr, "magview: %s\n", walk_->note().c_str());
  origin_ns_ = Nanos() - static_cast<std::int64_t>(walk_us_) * 1000;
  keys_from_us_ = walk_us_;
  display_->Show(pc_.frames.shown, walk_us_);
}

void LiveHost::OpenAudio() {
  audio_tried_ = true;
  if (config_.mute || !config_.sound) return;
  // From here on the device's sample clock runs the timer tick; the ticks
  // due before it were run in the waits.
  std::string message;
  if (!OpenDevice(&message)) std::fprintf(stderr, "%s\n", message.c_str());
}

bool LiveHost::OpenDevice(std::string* message) {
  if (!audio_) {
    *message = "no sound device: the music stays silent";
    return false;
  }
  return audio_->Open(NowMicros(), message);
}

bool LiveHost::DeviceOpen() const {
  return audio_ && audio_->is_open();
}

void LiveHost::ToggleMute() {
  if (!config_.sound) return;
  if (DeviceOpen()) {
    audio_->SetMuted(!audio_->muted());
    display_->ShowNote(audio_->muted() ? "sound off" : "sound on");
    return;
  }
  // Started with --mute (or before the first wait): the device opens now.
  config_.mute = false;
  if (!audio_tried_) {
    display_->ShowNote("sound on");
    return;
  }
  std::string message;
  if (OpenDevice(&message)) {
    display_->ShowNote("sound on");
  } else {
    display_->ShowNote("no sound device");
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void LiveHost::Finish() {
  if (finished_) return;
  finished_ = true;
  if (audio_) audio_->Close();
  if (started_) display_->Close();
}

std::uint64_t LiveHost::NowMicros() {
  if (Walking()) return walk_us_;
  if (config_.clock) return config_.clock() + keys_from_us_;
  if (!clock_started_) return 0;
  const std::int64_t elapsed = Nanos() - origin_ns_;
  return elapsed <= 0 ? 0 : static_cast<std::uint64_t>(elapsed / 1000);
}

void LiveHost::Feed(std::uint64_t now_us) {
  if (Walking()) return;
  FeedScript(config_.keys, next_key_, now_us, keys_from_us_, pc_.keyboard);
}

void LiveHost::Service(std::uint64_t now_us) {
  Feed(now_us);
  if (!audio_ || !audio_->RunsTheTicks(now_us)) pc_.timer.RunUntil(now_us);
  while (next_snapshot_ < config_.snapshot_at_us.size() &&
         config_.snapshot_at_us[next_snapshot_] <= now_us) {
    snapshots_.Write(SnapshotEvent::kTime, now_us);
    ++next_snapshot_;
  }
  display_->Update(now_us);
}

std::uint64_t LiveHost::NextDue(std::uint64_t now_us, std::uint64_t until_us) const {
  std::uint64_t next = until_us;
  // A script key waiting for room in the buffer comes when the program reads
  // one (KeyTaken), not on a timer.
  if (next_key_ < config_.keys.size() && !pc_.keyboard.Full()) {
    next = std::min(next, config_.keys[next_key_].at_us + keys_from_us_);
  }
  if (next_snapshot_ < config_.snapshot_at_us.size()) {
    next = std::min(next, config_.snapshot_at_us[next_snapshot_]);
  }
  next = std::min(next, display_->NextDueMicros(now_us));
  return next;
}

void LiveHost::Handle(const InputEvent& event, bool for_key) {
  switch (event.kind) {
    case InputEvent::Kind::kKey:
      // A full buffer loses the key, as the BIOS did.
      pc_.keyboard.Push(event.key);
      return;
    case InputEvent::Kind::kBreak: {
      // The console halts when it reads the break; a program that is not
      // reading keys, or a full buffer, ends the run here instead.
      if (for_key && !pc_.keyboard.Full()) {
        platform::KeyEntry entry;
        entry.is_break = true;
        entry.name = "ctrl-break";
        pc_.keyboard.Push(std::move(entry));
        break_waiting_ = true;
        return;
      }
      throw platform::ProgramHalt{platform::kExitBreak, {}, {}};
    }
    case InputEvent::Kind::kClose:
      throw platform::ProgramHalt{platform::kExitBreak, {}, {}};
    case InputEvent::Kind::kToggleMute:
      ToggleMute();
      return;
  }
}

void LiveHost::Wait(std::uint64_t until_us, bool for_key) {
  if (Walking()) {
    WalkWait(until_us, for_key);
    if (Walking() || !pc_.keyboard.Empty()) return;
  }
  HaltOnEndSignal();
  // A frame drawn before a wait (a fade step before its delay) is shown now.
  if (pc_.frames.Differs(pc_.vga)) Present();
  // The sound device opens once the first frame is up: opening it can take
  // long (a sound server, or none to be found), and the window comes first.
  if (!audio_tried_) OpenAudio();
  for (;;) {
    const std::uint64_t now = NowMicros();
    Service(now);
    if (for_key && !pc_.keyboard.Empty()) return;
    if (now >= until_us) return;
    if (!for_key && break_waiting_) throw platform::ProgramHalt{platform::kExitBreak, {}, {}};
    const std::uint64_t next = NextDue(now, until_us);
    const std::uint64_t timeout =
        next == platform::kForever ? platform::kForever : (next > now ? next - now : 0);
    events_.clear();
    display_->WaitEvents(timeout, events_);
    // A signal wakes the display's wait and ends the run before anything else.
    HaltOnEndSignal();
    for (const InputEvent& event : events_) Handle(event, for_key);
  }
}

void LiveHost::WaitUntil(std::uint64_t until_us) {
  Wait(until_us, false);
}

void LiveHost::WaitForKey(std::uint64_t deadline_us) {
  Wait(deadline_us, true);
}

void LiveHost::Present() {
  HaltOnEndSignal();
  if (!pc_.frames.Differs(pc_.vga)) return;
  pc_.frames.Take(pc_.vga);
  if (Walking()) return;  // nothing is shown on the way
  display_->Show(pc_.frames.shown, NowMicros());
}

void LiveHost::Busy() {
  HaltOnEndSignal();
}

void LiveHost::ScheduleKeys(std::vector<ScriptedKey> keys) {
  for (ScriptedKey& key : keys) {
    // The script's times count from where a --goto walk ended.
    key.at_us -= std::min(key.at_us, keys_from_us_);
    config_.keys.push_back(std::move(key));
  }
  std::stable_sort(config_.keys.begin() + static_cast<std::ptrdiff_t>(next_key_),
                   config_.keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.at_us < b.at_us; });
}

void LiveHost::KeyTaken(const platform::KeyEntry& key) {
  HaltOnEndSignal();
  const std::uint64_t now = NowMicros();
  if (Walking()) return;
  snapshots_.Write(SnapshotEvent::kKey, now, key.name);
  Feed(now);
}

}  // namespace host::live
