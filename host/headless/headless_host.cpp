// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>

#include "host/core/end_signals.h"
#include "platform/frame_tracker.h"
#include "platform/keyboard.h"
#include "platform/run_error.h"
#include "platform/timer.h"

namespace host {

HeadlessHost::HeadlessHost(platform::Pc& pc, std::vector<ScriptedKey> keys,
                           std::vector<std::uint64_t> snapshot_at_us, SnapshotWriter& snapshots,
                           WavWriter& audio)
    : keys_(std::move(keys)),
      snapshot_at_us_(std::move(snapshot_at_us)),
      pc_(pc),
      snapshots_(snapshots),
      audio_(audio) {}

void HeadlessHost::StartAt(const std::optional<GotoTarget>& target) {
  if (target) walk_.emplace(*target, pc_.vga);
}

bool HeadlessHost::Walking() {
  if (!walk_ || walk_->done()) return false;
  if (std::optional<platform::KeyEntry> key = walk_->NextKey()) {
    pc_.keyboard.Push(*key);
    return true;
  }
  if (!walk_->note().empty()) std::fprintf(stderr, "magview: %s\n", walk_->note().c_str());
  keys_from_us_ = now_us_;
  Feed();
  return false;
}

void HeadlessHost::Feed() {
  if (walk_ && !walk_->done()) return;
  FeedScript(keys_, next_key_, now_us_, keys_from_us_, pc_.keyboard);
}

void HeadlessHost::Finish() {
  if (audio_.is_open()) samples_.RenderSamplesUntil(now_us_, wav_sink_);
}

void HeadlessHost::HaltOnSignalAt(std::uint64_t at_us) {
  if (!PendingEndSignal()) return;
  // The run ends at the moment the wait had reached: the sound is written up
  // to there, and the last snapshot shows it.
  now_us_ = std::max(now_us_, at_us);
  HaltOnEndSignal();
}

void HeadlessHost::WaitUntil(std::uint64_t until_us) {
  HaltOnSignalAt(now_us_);
  if (until_us <= now_us_) {
    Feed();
    return;
  }
  // Nothing changes while the program waits: every snapshot asked for a
  // moment inside the wait shows the state it waits in.
  while (next_snapshot_ < snapshot_at_us_.size() && snapshot_at_us_[next_snapshot_] < until_us) {
    snapshots_.Write(SnapshotEvent::kTime, std::max(snapshot_at_us_[next_snapshot_], now_us_));
    ++next_snapshot_;
  }
  // A long wait (minutes of music to render) ends at a signal between two ticks.
  const platform::BeforeTick halt_on_signal = [](std::uint64_t tick_us, void* self) {
    static_cast<HeadlessHost*>(self)->HaltOnSignalAt(tick_us);
  };
  if (audio_.is_open()) {
    samples_.RenderUntil(until_us, wav_sink_, halt_on_signal, this);
  } else {
    pc_.timer.RunUntil(until_us, halt_on_signal, this);
  }
  now_us_ = until_us;
  Feed();
}

void HeadlessHost::WaitForKey(std::uint64_t deadline_us) {
  HaltOnSignalAt(now_us_);
  Feed();
  if (!pc_.keyboard.Empty()) return;
  if (Walking() || !pc_.keyboard.Empty()) return;
  if (next_key_ >= keys_.size()) {
    throw platform::ProgramHalt{
        124, {}, "the key script has no more keys, and the program waits for one"};
  }
  std::uint64_t next = keys_[next_key_].at_us + keys_from_us_;
  WaitUntil(std::min(next, deadline_us));
}

void HeadlessHost::Present() {
  HaltOnSignalAt(now_us_);
  pc_.frames.Take(pc_.vga);
}

void HeadlessHost::KeyTaken(const platform::KeyEntry& key) {
  HaltOnSignalAt(now_us_);
  if (!walk_ || walk_->done()) snapshots_.Write(SnapshotEvent::kKey, now_us_, key.name);
  Feed();
}

}  // namespace host
