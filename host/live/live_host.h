// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real-time host core shared by the window and terminal hosts: program
// time on a steady clock, waits that block on the display's events until the
// next thing due, keys from a script mixed with keys typed live, snapshots,
// and the timer tick (from the sound device, or run in the waits when none
// plays). What is shown and where the keys come from is the LiveDisplay's;
// where the music sounds, the SoundDevice's.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/goto_walk.h"
#include "host/core/key_script.h"
#include "host/core/program_host.h"
#include "host/core/snapshot_sink.h"
#include "host/live/sound_device.h"
#include "platform/host_link.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/vga_state.h"

namespace host::live {

// Something that happened at the display: a key typed, the break key, the
// window closed, the host key that switches the sound off and on.
struct InputEvent {
  enum class Kind { kKey, kBreak, kClose, kToggleMute };
  Kind kind = Kind::kKey;
  platform::KeyEntry key;  // for kKey
};

// Where the picture goes and the keys come from (a window, a terminal).
// Times are program time in microseconds.
class LiveDisplay {
 public:
  virtual ~LiveDisplay() = default;
  // False, with a message for the user, when there is nothing to show on.
  virtual bool Open(std::string* error) = 0;
  // After a failed Open: true when an option asked for what it cannot give.
  virtual bool OpenRefusedAnOption() const { return false; }
  // Safe to call twice.
  virtual void Close() = 0;
  // A new frame: `vga` is the PC's record of the frame shown
  // (the PC's frames.shown), unchanged until the next Show, so a display
  // may draw from it again (blink, redraw) without a copy of its own.
  virtual void Show(const platform::VgaState& vga, std::uint64_t now_us) = 0;
  // Brings the display up to `now_us`: blink phases, a frame held back
  // until the display's next refresh.
  virtual void Update(std::uint64_t now_us) = 0;
  // The next moment Update has something to do; platform::kForever for none.
  virtual std::uint64_t NextDueMicros(std::uint64_t now_us) = 0;
  // Blocks until at least one event arrives or `timeout_us` has passed
  // (kForever: no timeout), then appends the events that are there. May
  // return early with none (the display handled something of its own).
  virtual void WaitEvents(std::uint64_t timeout_us, std::vector<InputEvent>& out) = 0;
  // A short note for the user from the host (the sound switched off), shown
  // for a moment where the display can; by default nowhere.
  virtual void ShowNote(const std::string& note) { (void)note; }
};

struct LiveHostConfig {
  std::vector<ScriptedKey> keys;              // from --keys
  std::vector<std::uint64_t> snapshot_at_us;  // sorted
  bool mute = false;
  // False: the program plays no sound; no device opens, not even by the
  // sound key.
  bool sound = true;
  // Program time source for tests (a virtual clock); empty: the real clock
  // below from AfterBoot on.
  std::function<std::uint64_t()> clock;
  // The real clock in nanoseconds; empty: std::chrono::steady_clock.
  std::function<std::int64_t()> steady_nanos;
  // --goto: the deep start (host/core/goto_walk.h), run on a virtual clock
  // before anything is shown or sounds; real time goes on from the moment
  // it reached, and the script's keys count their times from there.
  std::optional<GotoTarget> go_to;
};

class LiveHost : public ProgramHost {
 public:
  // The host of `pc` (booted on it after Start). `sound` may be null (no
  // device to play on); `pc` and `snapshots` must outlive the host.
  LiveHost(platform::Pc& pc, std::unique_ptr<LiveDisplay> display,
           std::unique_ptr<SoundDevice> sound, LiveHostConfig config, SnapshotSink& snapshots);
  ~LiveHost() override;

  bool Start(std::string* error) override;
  bool StartRefusedAnOption() const override { return display_->OpenRefusedAnOption(); }
  // Program time starts; the keys typed ahead go into the keyboard buffer.
  // The sound device opens (unless muted) at the program's first wait.
  void AfterBoot() override;
  void Finish() override;

  std::uint64_t NowMicros() override;
  void WaitUntil(std::uint64_t until_us) override;
  void WaitForKey(std::uint64_t deadline_us) override;
  void Present() override;
  void KeyTaken(const platform::KeyEntry& key) override;
  void Busy() override;

  // More script keys, at their moments of program time (typed from a page).
  void ScheduleKeys(std::vector<ScriptedKey> keys);

 private:
  // Blocks until `until_us`, or (for_key) until the buffer holds a key.
  void Wait(std::uint64_t until_us, bool for_key);
  // Everything due by `now_us`: script keys, the timer tick, snapshots, the display.
  void Service(std::uint64_t now_us);
  std::uint64_t NextDue(std::uint64_t now_us, std::uint64_t until_us) const;
  void Handle(const InputEvent& event, bool for_key);
  void Feed(std::uint64_t now_us);
  void OpenAudio();
  bool OpenDevice(std::string* message);
  bool DeviceOpen() const;
  // The sound off (the music plays on unheard) or on again.
  void ToggleMute();
  bool Walking() const { return walk_ && !walk_->done(); }
  // A wait while the walk is on: the virtual clock moves to `until_us`, or
  // the walk types its next key; when it has none left the walk ends here.
  void WalkWait(std::uint64_t until_us, bool for_key);

  std::unique_ptr<LiveDisplay> display_;
  platform::Pc& pc_;
  LiveHostConfig config_;
  SnapshotSink& snapshots_;
  std::unique_ptr<SoundDevice> audio_;
  std::size_t next_key_ = 0;
  std::size_t next_snapshot_ = 0;
  bool started_ = false;
  bool finished_ = false;
  bool audio_tried_ = false;
  bool break_waiting_ = false;  // a break typed live is in the buffer, unread
  std::int64_t Nanos() const;

  bool clock_started_ = false;
  std::int64_t origin_ns_ = 0;  // real clock at program start
  std::vector<InputEvent> events_;
  std::optional<GotoWalk> walk_;
  std::uint64_t walk_us_ = 0;       // program time while the walk is on
  std::uint64_t keys_from_us_ = 0;  // the script's keys count from here
};

}  // namespace host::live
