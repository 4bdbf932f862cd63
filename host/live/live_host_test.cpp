// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/live/live_host.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "host/core/end_signals.h"
#include "host/core/snapshot_sink.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/frame_tracker.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/run_error.h"
#include "platform/timer.h"
#include "platform/vga_state.h"

namespace host::live {
namespace {

using platform::kForever;

// No snapshot was asked for.
struct NoSnapshots : SnapshotSink {
  void Write(SnapshotEvent, std::uint64_t, const std::string&, int) override {}
};

// A display on a virtual clock: a wait moves the clock to its end, or to
// the next event queued, which it then delivers.
struct FakeDisplay : LiveDisplay {
  std::uint64_t* now;
  std::deque<std::pair<std::uint64_t, InputEvent>> events;
  std::uint64_t due = kForever;
  std::vector<std::uint64_t> timeouts;
  int shows = 0;
  std::vector<std::string> notes;
  int updates_due = 0;
  // A signal raised during the wait that reaches this moment.
  int signal = 0;
  std::uint64_t signal_at = kForever;

  explicit FakeDisplay(std::uint64_t* clock) : now(clock) {}
  bool Open(std::string*) override { return true; }
  void Close() override {}
  void Show(const platform::VgaState&, std::uint64_t) override { ++shows; }
  void Update(std::uint64_t t) override {
    if (due != kForever && t >= due) {
      ++updates_due;
      due = kForever;
    }
  }
  std::uint64_t NextDueMicros(std::uint64_t) override { return due; }
  void ShowNote(const std::string& note) override { notes.push_back(note); }
  void WaitEvents(std::uint64_t timeout_us, std::vector<InputEvent>& out) override {
    timeouts.push_back(timeout_us);
    std::uint64_t end = timeout_us == kForever ? kForever : *now + timeout_us;
    if (signal && signal_at <= end) {
      // The handler's byte wakes the wait, as it wakes poll or SDL's wait.
      *now = std::max(*now, signal_at);
      ::raise(std::exchange(signal, 0));
      return;
    }
    if (!events.empty() && events.front().first <= end) {
      // Everything queued for the same moment comes in one batch.
      const std::uint64_t at = events.front().first;
      *now = std::max(*now, at);
      while (!events.empty() && events.front().first == at) {
        out.push_back(events.front().second);
        events.pop_front();
      }
      return;
    }
    // A host that waits forever with nothing to come would hang the test.
    ASSERT_NE(end, kForever) << "waited forever with no event queued";
    *now = end;
  }
};

InputEvent Key(std::uint8_t character, std::uint8_t scan) {
  InputEvent event;
  event.key.character = character;
  event.key.scan = scan;
  return event;
}

InputEvent Of(InputEvent::Kind kind) {
  InputEvent event;
  event.kind = kind;
  return event;
}

// A sound device that runs the ticks (as its callbacks would) while open.
struct FakeSound : SoundDevice {
  bool opens = true;
  bool open = false;
  bool is_muted = false;
  std::uint64_t opened_at = kForever;
  bool Open(std::uint64_t now_us, std::string* message) override {
    if (!opens) {
      *message = "no sound device here";
      return false;
    }
    open = true;
    opened_at = now_us;
    return true;
  }
  void Close() override { open = false; }
  bool is_open() const override { return open; }
  void SetMuted(bool muted) override { is_muted = muted; }
  bool muted() const override { return is_muted; }
};

class LiveHostTest : public ::testing::Test {
 protected:
  // Boots the PC on a live host with `script` and the fake display; with
  // `sound_device`, not muted.
  void Boot(const std::string& script = {}, bool sound = true,
            std::unique_ptr<FakeSound> sound_device = nullptr,
            std::optional<GotoTarget> go_to = std::nullopt) {
    auto display = std::make_unique<FakeDisplay>(&now_);
    display_ = display.get();
    sound_ = sound_device.get();
    LiveHostConfig config;
    config.keys = ParseKeyScript(script).keys;
    config.mute = sound_ == nullptr;
    config.sound = sound;
    config.clock = [this] { return now_; };
    config.go_to = go_to;
    host_ = std::make_unique<LiveHost>(platform::ThePc(), std::move(display),
                                       std::move(sound_device), std::move(config), snapshots_);
    std::string error;
    ASSERT_TRUE(host_->Start(&error));
    platform::BootMachine({}, host_.get());
    host_->AfterBoot();
    platform::MarkPresented();
  }

  std::uint64_t now_ = 0;
  NoSnapshots snapshots_;
  FakeDisplay* display_ = nullptr;
  FakeSound* sound_ = nullptr;
  std::unique_ptr<LiveHost> host_;
};

// A reader in miniature, drawn as three characters: a menu of three entries
// (Down and Up wrap round) and articles of two pages (Down stops at the last),
// until a key 'x'; what it shows then. The intro is a 6-second wait.
std::string RunMiniReader() {
  auto draw = [](char what, int first, int second) {
    platform::Vga().text[0] = static_cast<std::uint8_t>(what);
    platform::Vga().text[2] = static_cast<std::uint8_t>('0' + first);
    platform::Vga().text[4] = static_cast<std::uint8_t>('0' + second);
  };
  platform::console::Delay(6000);
  int entry = 1, page = 1;
  draw('M', entry, 0);
  for (std::uint8_t key = 0; (key = platform::console::ReadKey()) != 13;) {
    const std::uint8_t scan = key == 0 ? platform::console::ReadKey() : 0;
    if (scan == 0x50) entry = entry % 3 + 1;
    if (scan == 0x48) entry = entry == 1 ? 3 : entry - 1;
    draw('M', entry, 0);
  }
  draw('A', entry, page);
  for (std::uint8_t key = 0; (key = platform::console::ReadKey()) != 'x';) {
    if (key == 0 && platform::console::ReadKey() == 0x50) page = std::min(2, page + 1);
    draw('A', entry, page);
  }
  const auto& text = platform::Vga().text;
  return std::string{static_cast<char>(text[0]), static_cast<char>(text[2]),
                     static_cast<char>(text[4])};
}

TEST_F(LiveHostTest, TheDeepStartWalksOnAVirtualClockAndShowsWhereItArrives) {
  const struct {
    GotoTarget go_to;
    const char* reached;
  } cases[] = {{{2, 2}, "A22"}, {{5, 1}, "A31"}, {{1, 7}, "A12"}};
  for (const auto& c : cases) {
    now_ = 0;
    Boot("wait:50 x", false, nullptr, c.go_to);
    const std::string reached = RunMiniReader();
    EXPECT_EQ(reached, c.reached);
    // The walk took no time of the display's clock, showed one frame (the
    // page it reached), and the script's key came 50 ms after it.
    EXPECT_EQ(now_, 50000u) << c.reached;
    EXPECT_EQ(display_->shows, 1) << c.reached;
    EXPECT_GE(host_->NowMicros(), 6050000u) << c.reached;
    host_->Finish();
  }
}

TEST_F(LiveHostTest, TheSoundDeviceOpensAtTheFirstWaitAndRunsTheTicks) {
  Boot({}, true, std::make_unique<FakeSound>());
  now_ = 5000;
  platform::console::Delay(1000);
  EXPECT_EQ(sound_->opened_at, 5000u);
  EXPECT_EQ(platform::TicksRun(), 0u) << "the host ran the device's ticks";
  display_->events.push_back({1100000, Of(InputEvent::Kind::kToggleMute)});
  display_->events.push_back({1200000, Of(InputEvent::Kind::kToggleMute)});
  platform::console::Delay(300);
  EXPECT_EQ(display_->notes, (std::vector<std::string>{"sound off", "sound on"}));
  EXPECT_FALSE(sound_->is_muted);
  // Closed, it runs no ticks: the waits do.
  sound_->open = false;
  platform::console::Delay(100);
  EXPECT_EQ(platform::TicksRun(), platform::TicksBy(now_));
  host_->Finish();
}

TEST_F(LiveHostTest, NoDeviceToOpenLeavesTheTicksToTheWaits) {
  auto sound = std::make_unique<FakeSound>();
  sound->opens = false;
  Boot({}, true, std::move(sound));
  platform::console::Delay(1000);
  EXPECT_EQ(platform::TicksRun(), platform::TicksBy(1000000));
  display_->events.push_back({1100000, Of(InputEvent::Kind::kToggleMute)});
  platform::console::Delay(200);
  EXPECT_EQ(display_->notes, (std::vector<std::string>{"no sound device"}));
  host_->Finish();
}

TEST_F(LiveHostTest, ScriptKeysArriveAtTheirTimesAndLiveKeysGoOnAfter) {
  Boot("a wait:100 b");
  EXPECT_EQ(platform::console::ReadKey(), 'a');  // typed ahead
  EXPECT_EQ(now_, 0u);
  EXPECT_EQ(platform::console::ReadKey(), 'b');
  EXPECT_EQ(now_, 100000u);
  // The script is used up: the keyboard goes on (no end of the run).
  display_->events.push_back({250000, Key('c', 0x2E)});
  EXPECT_EQ(platform::console::ReadKey(), 'c');
  EXPECT_EQ(now_, 250000u);
  EXPECT_EQ(display_->timeouts.back(), kForever);
}

TEST_F(LiveHostTest, AWaitBlocksOnceUntilTheNextThingDue) {
  Boot("wait:300 x");
  display_->due = 120000;  // e.g. a blink phase
  platform::console::Delay(500);
  EXPECT_EQ(now_, 500000u);
  // One wait to the blink, one to the script key, one to the delay's end.
  EXPECT_EQ(display_->timeouts, (std::vector<std::uint64_t>{120000, 180000, 200000}));
  EXPECT_EQ(display_->updates_due, 1);
  EXPECT_EQ(platform::Keyboard().Size(), 1u);
}

TEST_F(LiveHostTest, AChangedScreenIsShownAtTheStartOfAWait) {
  Boot();
  platform::Vga().dac[0] = {1, 2, 3};  // a fade step
  platform::console::Delay(40);
  EXPECT_EQ(display_->shows, 1);
  platform::console::Delay(40);  // nothing changed
  EXPECT_EQ(display_->shows, 1);
}

TEST_F(LiveHostTest, AProgramThatPlaysNoSoundLeavesTheSoundKeyAlone) {
  Boot({}, /*sound=*/false);
  display_->events.push_back({1000, Of(InputEvent::Kind::kToggleMute)});
  display_->events.push_back({2000, Key('a', 0x1E)});
  EXPECT_EQ(platform::console::ReadKey(), 'a');
  // No device was opened to switch on: nothing to say.
  EXPECT_TRUE(display_->notes.empty());
}

TEST_F(LiveHostTest, BreakIsReadAsABreakWhenTheProgramWaitsForAKey) {
  Boot();
  display_->events.push_back({1000, Of(InputEvent::Kind::kBreak)});
  try {
    platform::console::ReadKey();
    FAIL() << "the break was not read";
  } catch (const platform::ProgramHalt& halt) {
    EXPECT_EQ(halt.exit_code, 255);
  }
}

TEST_F(LiveHostTest, BreakOrCloseEndsTheRunInADelayAndWithAFullBuffer) {
  struct Case {
    InputEvent::Kind kind;
    bool in_delay;
  } cases[] = {{InputEvent::Kind::kBreak, true},
               {InputEvent::Kind::kBreak, false},
               {InputEvent::Kind::kClose, true},
               {InputEvent::Kind::kClose, false}};
  for (const Case& c : cases) {
    Boot();
    if (!c.in_delay) {
      // The keys fill the buffer in the same moment, ahead of the break.
      for (std::size_t i = 0; i < platform::KeyboardBuffer::kCapacity; ++i) {
        display_->events.push_back({1000, Key('x', 0x2D)});
      }
    }
    display_->events.push_back({1000, Of(c.kind)});
    try {
      if (c.in_delay) {
        platform::console::Delay(60000);
      } else {
        host_->WaitForKey(kForever);
      }
      ADD_FAILURE() << "the run went on";
    } catch (const platform::ProgramHalt& halt) {
      EXPECT_EQ(halt.exit_code, 255);
      EXPECT_EQ(now_, 1000u) << "not ended promptly";
    }
  }
}

TEST_F(LiveHostTest, AFullBufferDropsLiveKeysButScriptKeysWaitForRoom) {
  Boot("1 2 3 4 5 6 7 8 9 0 q w e r t y u");  // 17 keys, 15 fit
  EXPECT_EQ(platform::Keyboard().Size(), 15u);
  display_->events.push_back({10, Key('z', 0x2C)});
  display_->events.push_back({20, Key('z', 0x2C)});
  host_->WaitUntil(30);  // both live keys are lost
  std::string read;
  for (int i = 0; i < 17; ++i) read.push_back(static_cast<char>(platform::console::ReadKey()));
  EXPECT_EQ(read, "1234567890qwertyu");
  EXPECT_TRUE(platform::Keyboard().Empty());
}

TEST_F(LiveHostTest, ASignalEndsEveryKindOfWaitAtOnceWith128PlusItsNumber) {
  EndSignalCatcher catcher;
  enum class Wait { kDelay, kKeyRead, kKeyPoll };
  struct Case {
    Wait wait;
    int sig;
  } cases[] = {{Wait::kDelay, SIGTERM},
               {Wait::kKeyRead, SIGHUP},
               {Wait::kKeyPoll, SIGINT},
               {Wait::kDelay, SIGINT},
               {Wait::kKeyRead, SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SignalName(c.sig));
    Boot();
    display_->signal = c.sig;
    display_->signal_at = 2000;
    try {
      switch (c.wait) {
        case Wait::kDelay:
          platform::console::Delay(6100);
          break;
        case Wait::kKeyRead:
          platform::console::ReadKey();
          break;
        case Wait::kKeyPoll:
          // A frame loop that looks at the keyboard each refresh.
          for (int frame = 0; frame < 1000; ++frame) {
            platform::Vga().dac[0].red = static_cast<std::uint8_t>(frame & 63);
            if (platform::console::KeyPressed()) break;
          }
          break;
      }
      ADD_FAILURE() << "the run went on";
    } catch (const platform::ProgramHalt& halt) {
      EXPECT_EQ(halt.exit_code, 128 + c.sig);
      EXPECT_EQ(halt.detail, std::string("ended by ") + SignalName(c.sig));
      EXPECT_EQ(now_, 2000u) << "not ended in the wait the signal came in";
    }
    host_->Finish();
  }
}

}  // namespace
}  // namespace host::live
