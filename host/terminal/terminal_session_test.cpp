// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace host::terminal {
namespace {

// A pseudo-terminal: the session holds the slave side, the test reads what
// it wrote from the master side.
class PtyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    struct winsize ws {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
  }
  std::string ReadMaster() {
    std::string out;
    char buffer[4096];
    struct pollfd pfd {
      master_, POLLIN, 0
    };
    while (::poll(&pfd, 1, 50) > 0) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  int master_ = -1, slave_ = -1;
};

TEST_F(PtyFixture, OpenTakesTheTerminalAndRestorePutsAllOfItBack) {
  struct termios before {};
  ASSERT_EQ(::tcgetattr(slave_, &before), 0);
  struct sigaction term_before {};
  ::sigaction(SIGTERM, nullptr, &term_before);

  TerminalInfo info;  // the ANSI sequences
  TerminalSession session;
  std::string error;
  ASSERT_TRUE(session.Open(slave_, slave_, info, &error)) << error;
  struct termios raw {};
  ::tcgetattr(slave_, &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(ReadMaster(), "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J");

  session.Restore();
  EXPECT_EQ(ReadMaster(), "\x1b[0m\x1b[?25h\x1b[?1006l\x1b[?1000l\x1b[?1049l");
  struct termios after {};
  ::tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  struct sigaction term_after {};
  ::sigaction(SIGTERM, nullptr, &term_after);
  EXPECT_EQ(term_after.sa_handler, term_before.sa_handler);
  session.Restore();  // a second time: nothing more
  EXPECT_EQ(ReadMaster(), "");
}

TEST_F(PtyFixture, WithoutAnAlternateScreenTheScreenIsClearedOnTheWayOut) {
  TerminalInfo info;
  info.enter_screen.clear();
  info.leave_screen.clear();
  info.cursor_reset = "\x1b[0 q";
  TerminalSession session;
  std::string error;
  ASSERT_TRUE(session.Open(slave_, slave_, info, &error));
  ReadMaster();
  session.Restore();
  EXPECT_EQ(ReadMaster(), "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1006l\x1b[?1000l\x1b[H\x1b[2J");
}

TEST_F(PtyFixture, StandardErrorOnTheTerminalIsWrittenOutAfterTheRestore) {
  const int own_stderr = ::dup(STDERR_FILENO);
  ::dup2(slave_, STDERR_FILENO);
  {
    TerminalSession session;
    std::string error;
    ASSERT_TRUE(session.Open(slave_, slave_, TerminalInfo{}, &error));
    ReadMaster();
    std::fprintf(stderr, "no sound\n");
    EXPECT_EQ(ReadMaster(), "") << "written into the picture";
    session.Restore();
  }
  ::dup2(own_stderr, STDERR_FILENO);
  ::close(own_stderr);
  // After the screen and with the terminal's own output mode (LF as CR LF).
  EXPECT_EQ(ReadMaster(), "\x1b[0m\x1b[?25h\x1b[?1006l\x1b[?1000l\x1b[?1049lno sound\r\n");
}

TEST_F(PtyFixture, SignalsWakeTheWaitAndAreTakenOnce) {
  TerminalSession session;
  std::string error;
  ASSERT_TRUE(session.Open(slave_, slave_, TerminalInfo{}, &error));
  struct pollfd pfd {
    session.wake_fd(), POLLIN, 0
  };
  EXPECT_EQ(::poll(&pfd, 1, 0), 0);
  ::raise(SIGWINCH);
  EXPECT_EQ(::poll(&pfd, 1, 0), 1);
  TerminalSession::Signals s = session.TakeSignals();
  EXPECT_TRUE(s.redraw);
  EXPECT_EQ(s.terminate, 0);
  EXPECT_EQ(::poll(&pfd, 1, 0), 0) << "the wake pipe was not emptied";
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    ::raise(sig);  // caught: the test goes on
    s = session.TakeSignals();
    EXPECT_EQ(s.terminate, sig);
    EXPECT_EQ(session.TakeSignals().terminate, 0);
  }
}

TEST_F(PtyFixture, SizeAndCellShapeFromTheTerminal) {
  TerminalSession session;
  std::string error;
  ASSERT_TRUE(session.Open(slave_, slave_, TerminalInfo{}, &error));
  struct winsize ws {};
  ws.ws_col = 100;
  ws.ws_row = 40;
  ws.ws_xpixel = 800;  // 8 x 18 cells
  ws.ws_ypixel = 720;
  ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &ws), 0);
  const TerminalSize size = session.Size();
  EXPECT_EQ(size.cols, 100);
  EXPECT_EQ(size.rows, 40);
  EXPECT_DOUBLE_EQ(size.cell_aspect, 2.25);
}

TEST(TerminalSessionTest, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TerminalSession session;
  std::string error;
  EXPECT_FALSE(session.Open(fds[0], fds[1], TerminalInfo{}, &error));
  EXPECT_NE(error.find("not a terminal"), std::string::npos);
  EXPECT_FALSE(session.is_open());
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace host::terminal
