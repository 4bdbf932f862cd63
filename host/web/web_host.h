// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The browser host: program time on the page's clock (or a virtual clock for
// tests), waits that give control back to the browser until the next thing
// due or the next event from the page, frames on the page's canvas through
// the one picture renderer, keys from DOM events through the BIOS key table,
// and the music rendered for the page's Web Audio callback.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/goto_walk.h"
#include "host/core/key_script.h"
#include "host/core/program_host.h"
#include "host/keys/key_codes.h"
#include "host/render/shown_picture.h"
#include "music/sample_clock.h"
#include "platform/vga_state.h"

namespace host::web {

struct WebHostConfig {
  std::vector<ScriptedKey> keys;  // typed at their moments of program time
  // Waits take no wall time (the page still gets control now and then), and
  // the music is rendered in the waits: for tests, as deterministic as the
  // headless host.
  bool virtual_clock = false;
  bool record_screens = false;        // every key-read screen goes to the page
  std::uint64_t record_audio_us = 0;  // the samples of the first .. us go to the page
  // --goto: the deep start (host/core/goto_walk.h), on a virtual clock that
  // shows and sounds nothing; the page's clock and the music go on from
  // the moment it reached, and the script's keys count their times from there.
  std::optional<GotoTarget> go_to;
};

class WebHost : public ProgramHost {
 public:
  explicit WebHost(WebHostConfig config);
  ~WebHost() override;

  bool Start(std::string* /*error*/) override { return true; }
  void AfterBoot() override;
  // The closing screen stays as a snapshot draws it: no blink, no cursor.
  void Finish() override;

  std::uint64_t NowMicros() override;
  void WaitUntil(std::uint64_t until_us) override;
  void WaitForKey(std::uint64_t deadline_us) override;
  void Present() override;
  void KeyTaken(const platform::KeyEntry& key) override;

  // From the page, at any time (the program is waiting then).
  // A key went down: `code` is KeyboardEvent.code, `text` the character it
  // types (KeyboardEvent.key when that is one character). True when the
  // page is to switch full screen (Alt+Enter).
  bool KeyDown(std::string_view code, std::string_view text, keys::Modifiers mods);
  // Keys in the key-script syntax, typed from now on; empty or the error.
  std::string Type(std::string_view script);
  // The next `frames` samples for the page's audio.
  void FillAudio(std::int16_t* out, std::size_t frames);
  // The same from sample `first` on (those before it skipped, when the
  // music has not reached it); returns the number of the first one given.
  std::uint64_t FillAudioFrom(std::int16_t* out, std::size_t frames, std::uint64_t first);

 private:
  struct Event {
    bool is_break = false;
    platform::KeyEntry key;
  };
  void Wait(std::uint64_t until_us, bool for_key);
  void Service(std::uint64_t now_us);
  std::uint64_t NextDue(std::uint64_t now_us, std::uint64_t until_us) const;
  void Handle(const Event& event, bool for_key);
  void Feed(std::uint64_t now_us);
  void Draw(std::uint64_t now_us);
  void RecordSamples(const std::int16_t* samples, std::size_t count, std::uint64_t first_frame);
  void RenderAudioTo(std::uint64_t t_us);
  bool Walking() const { return walk_ && !walk_->done(); }
  // A wait while the walk is on (see LiveHost::WalkWait).
  void WalkWait(std::uint64_t until_us, bool for_key);

  WebHostConfig config_;
  std::size_t next_key_ = 0;
  double origin_ms_ = 0;
  double last_yield_ms_ = 0;
  std::uint64_t virtual_now_us_ = 0;
  bool break_waiting_ = false;
  std::vector<Event> events_;
  music::SampleClock samples_;    // sample 0 is program time 0
  render::ShownPicture picture_;  // what the canvas shows, drawn with its blink
  std::optional<GotoWalk> walk_;
  std::uint64_t walk_us_ = 0;       // program time while the walk is on
  std::uint64_t keys_from_us_ = 0;  // the script's keys count from here
};

// The host of the program running now (for the page's calls); nullptr between runs.
WebHost* ActiveHost();

}  // namespace host::web
