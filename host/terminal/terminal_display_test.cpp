// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_display.h"

#include "host/terminal/colour_answers.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "host/terminal/screen_model_for_tests.h"
#include "platform/machine.h"
#include "platform/run_error.h"
#include "platform/vga_state.h"

namespace host::terminal {
namespace {

using live::InputEvent;

// The display on the slave side of a pseudo-terminal; a thread reads all it
// writes from the master side (a pty holds only a few kilobytes).
class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("COLORTERM");
    SetSize(80, 25);
    platform::BootMachine({}, nullptr);
  }
  void SetSize(int cols, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (master_ < 0) {
      ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
      reader_ = std::thread([this] {
        char buffer[4096];
        while (!stop_) {
          struct pollfd pfd {
            master_, POLLIN, 0
          };
          if (::poll(&pfd, 1, 20) <= 0) continue;
          const ssize_t n = ::read(master_, buffer, sizeof buffer);
          if (n <= 0) break;
          std::lock_guard lock(mutex_);
          output_.append(buffer, static_cast<std::size_t>(n));
        }
      });
    } else {
      ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &ws), 0);
    }
  }
  void TearDown() override {
    display_.reset();
    stop_ = true;
    reader_.join();
    ::close(master_);
    ::close(slave_);
  }
  // What the display wrote since the last call, once it has all arrived.
  std::string Output() {
    ::usleep(60000);
    std::lock_guard lock(mutex_);
    return std::exchange(output_, {});
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Open(Graphics graphics = Graphics::kBlocks) {
    display_ = std::make_unique<TerminalDisplay>(slave_, slave_, graphics);
    std::string error;
    ASSERT_TRUE(display_->Open(&error)) << error;
  }
  // Waits for events as the host does, until some come or `tries` waits passed.
  std::vector<InputEvent> Events(int tries = 20) {
    std::vector<InputEvent> events;
    for (int i = 0; i < tries && events.empty(); ++i) display_->WaitEvents(100000, events);
    return events;
  }
  void Write(int x, int y, std::string_view text, std::uint8_t attr) {
    for (char c : text) {
      platform::Vga().text[platform::TextCellOffset(x, y)] = static_cast<std::uint8_t>(c);
      platform::Vga().text[platform::TextCellOffset(x, y) + 1] = attr;
      ++x;
    }
  }

  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
  std::unique_ptr<TerminalDisplay> display_;
};

TEST_F(DisplayFixture, ShowsTheTextScreenAndOnlyWhatChangesAfter) {
  Open();
  testing::ScreenModel model(80, 25);
  model.Apply(Output());
  EXPECT_TRUE(model.alternate_screen());
  Write(1, 1, "Hola \x01 \xC9\xCD\xBB", 0x1E);
  display_->Show(platform::Vga(), 0);
  model.Apply(Output());
  EXPECT_TRUE(model.Row(0).starts_with("Hola \u263A \u2554\u2550\u2557 ")) << model.Row(0);
  EXPECT_EQ(model.grid().At(0, 0).fg, 227u);  // yellow (FFFF5F), the nearest of 256
  EXPECT_EQ(model.grid().At(0, 0).bg, 19u);   // blue
  // One cell more: a few bytes, not a screen.
  Write(40, 12, "x", 0x07);
  display_->Show(platform::Vga(), 0);
  const std::string change = Output();
  EXPECT_LT(change.size(), 30u) << change;
  model.Apply(change);
  EXPECT_EQ(model.grid().At(39, 11).ch, U'x');

  display_->Close();
  model.Apply(Output());
  EXPECT_FALSE(model.alternate_screen());
  EXPECT_TRUE(model.cursor_visible());
}

TEST_F(DisplayFixture, KeysAndTheBreakComeAsEvents) {
  Open();
  Type("\x1b[B\xc3\xb1");
  std::vector<InputEvent> events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key.name, "down");
  EXPECT_EQ(events[1].key.character, 0xA4);
  Type("\x1b");  // a lone Esc: a key once the timeout has passed
  events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key.name, "esc");
  Type("\x03");
  events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::kBreak);
}

TEST_F(DisplayFixture, ASignalEndsTheWaitWithItsExitCode) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    Open();
    ::raise(sig);
    try {
      Events(1);
      ADD_FAILURE() << "no halt for signal " << sig;
    } catch (const platform::ProgramHalt& halt) {
      EXPECT_EQ(halt.exit_code, 128 + sig);
    }
    display_->Close();
  }
}

TEST_F(DisplayFixture, ASmallTerminalShowsAViewThatFollowsTheChangesAndMoves) {
  SetSize(60, 20);
  Open();
  Write(1, 1, "Title", 0x07);
  Write(1, 25, "Status", 0x07);
  display_->Show(platform::Vga(), 0);
  testing::ScreenModel model(60, 20);
  model.Apply(Output());
  // The whole screen changed: its top-left, as a new page is read; the note
  // says what is shown.
  EXPECT_EQ(model.Row(0).substr(0, 5), "Title");
  EXPECT_TRUE(model.Row(19).starts_with("Rows 1-19, cols 1-60 of 80x25; Shift+arrows move"))
      << model.Row(19);
  EXPECT_TRUE(model.mouse());  // the wheel moves it too
  // A change near the bottom brings the view there; Shift-Up moves it one
  // row back and is no key of the program.
  Write(1, 25, "Changed", 0x07);
  display_->Show(platform::Vga(), 0);
  model.Apply(Output());
  EXPECT_EQ(model.Row(18).substr(0, 7), "Changed");
  Type("\x1b[1;2A");
  EXPECT_TRUE(Events(3).empty());
  model.Apply(Output());
  EXPECT_TRUE(model.Row(19).starts_with("Rows 6-24,")) << model.Row(19);
  EXPECT_EQ(model.Row(18).substr(0, 7), "       ");
  // Keys and Esc reach it.
  Type("a\x1b");
  std::vector<InputEvent> events = Events();
  if (events.size() < 2) display_->WaitEvents(100000, events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key.name, "a");
  EXPECT_EQ(events[1].key.name, "esc");

  // Large enough again: the whole screen, no note.
  SetSize(80, 25);
  ::raise(SIGWINCH);
  display_->WaitEvents(0, events);
  testing::ScreenModel large(80, 25);
  large.Apply(Output());
  EXPECT_EQ(large.Row(0).substr(0, 5), "Title");
  EXPECT_EQ(large.Row(24).substr(0, 7), "Changed");
  EXPECT_FALSE(large.mouse());
}

TEST_F(DisplayFixture, Mode13hIsDrawnInHalfBlocks) {
  SetSize(80, 25);
  Open();
  Output();
  platform::VgaState& vga = platform::Vga();
  vga.mode = platform::kModeGraphics;
  vga.dac[1] = {63, 0, 0};
  vga.graphics.fill(0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 320; ++x) vga.graphics[y * 320 + x] = 1;  // the upper half red
  display_->Show(vga, 0);
  testing::ScreenModel model(80, 25);
  model.Apply(Output());
  // 67 columns from column 6; rows 0-11 red, row 12 red over black.
  EXPECT_EQ(model.grid().At(6, 0).bg, 196u);
  EXPECT_EQ(model.grid().At(72, 11).bg, 196u);
  EXPECT_EQ(model.grid().At(6, 12).ch, U'\u2580');
  EXPECT_EQ(model.grid().At(6, 12).fg, 196u);
  EXPECT_EQ(model.grid().At(6, 13).bg, 16u);
  EXPECT_EQ(model.grid().At(5, 0).bg, 16u);  // outside the picture
  EXPECT_FALSE(model.cursor_visible());
}

TEST_F(DisplayFixture, TheTerminalIsAskedOnceWhatPicturesItShowsAndItsAnswersAreNoKeys) {
  platform::VgaState& vga = platform::Vga();
  vga.mode = platform::kModeGraphics;
  vga.graphics.fill(0);
  std::fill_n(vga.graphics.begin(), 320 * 100, 1);  // the upper half red
  vga.dac[1] = {63, 0, 0};
  struct Case {
    const char* answer;  // empty: the terminal says nothing
    const char* picture;
    Graphics graphics = Graphics::kAuto;
  } cases[] = {
      // Sixel in the device attributes, cells of 8x16: 640x384 for the picture.
      {"\x1b[6;16;8t\x1b[?62;4;22c", "\x1bP0;1;0q\"1;1;320;200"},
      {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c", "\x1b_Ga=T,f=100"},
      {"\x1b[?1;2c", "\u2580"},  // neither: half blocks
      {"", "\u2580"},
      // Direct colour in the terminal's own answer, whatever terminfo says.
      {"\x1bP1+r524742=382f382f38\x1b\\\x1b[?1;2c", ";2;255;0;0m"},
      // A protocol asked for is what the terminal shows, else half blocks.
      {"\x1b[6;16;8t\x1b[?62;4;22c", "\x1bP0;1;0q\"1;1;320;200", Graphics::kSixel},
      {"\x1b[?1;2c", "\u2580", Graphics::kSixel},
      {"\x1b[?62;4;22c", "\u2580", Graphics::kKitty},
      {"\x1b[?62;4;22c", "\u2580", Graphics::kIterm},
  };
  for (const Case& c : cases) {
    std::thread answer([&] {
      ::usleep(30000);
      Type(std::string(c.answer) + "a");
    });
    const auto start = std::chrono::steady_clock::now();
    Open(c.graphics);
    answer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    const std::string asked = Output();
    EXPECT_NE(asked.find("\x1b[16t"), std::string::npos);
    EXPECT_NE(asked.find(std::string(kColourQuery) + "\x1b[c"), std::string::npos);
    if (c.graphics == Graphics::kAuto) {
      EXPECT_NE(asked.find("\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"),
                std::string::npos);
    }
    std::vector<InputEvent> events = Events();
    ASSERT_EQ(events.size(), 1u) << c.answer;
    EXPECT_EQ(events[0].key.name, "a");
    display_->Show(vga, 0);
    EXPECT_NE(Output().find(c.picture), std::string::npos) << c.answer;
    display_->Close();
    Output();
  }
}

}  // namespace
}  // namespace host::terminal
