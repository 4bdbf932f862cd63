#include "host/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace host::terminal {

namespace {

// Besides the signals that end the run (host/core/end_signals.h): the size
// changed, the process was continued.
constexpr int kCaught[] = {SIGWINCH, SIGCONT};
constexpr int kCaughtCount = sizeof kCaught / sizeof kCaught[0];

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
struct sigaction g_previous[kCaughtCount];

// What puts the terminal back, kept where an exit or std::terminate can
// reach it without the session.
struct Emergency {
  bool armed = false;
  int in_fd = -1, out_fd = -1, saved_stderr = -1;
  struct termios saved {};
  char leave[256] = {};
  std::size_t leave_size = 0;
};
Emergency g_emergency;
std::terminate_handler g_previous_terminate = nullptr;

void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void EmergencyRestore() {
  if (!g_emergency.armed) return;
  g_emergency.armed = false;
  WriteAll(g_emergency.out_fd, g_emergency.leave, g_emergency.leave_size);
  ::tcsetattr(g_emergency.in_fd, TCSADRAIN, &g_emergency.saved);
  if (g_emergency.saved_stderr >= 0) ::dup2(g_emergency.saved_stderr, STDERR_FILENO);
}

void OnTerminate() {
  EmergencyRestore();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

extern "C" void OnSignal(int sig) {
  if (sig == SIGWINCH) {
    g_resized = 1;
  } else {
    g_continued = 1;
  }
  WakeFromSignalHandler();
}

}  // namespace

bool TerminalSession::Open(int in_fd, int out_fd, const TerminalInfo& info, std::string* error) {
  if (open_) return true;
  if (!::isatty(in_fd) || !::isatty(out_fd)) {
    *error = "standard input and output are not a terminal (use --display=none)";
    return false;
  }
  if (::tcgetattr(in_fd, &saved_) != 0) {
    *error = std::string("cannot read the terminal's mode: ") + std::strerror(errno);
    return false;
  }
  end_signals_.emplace();
  if (SignalWakeFd() < 0) {
    end_signals_.reset();
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  in_fd_ = in_fd;
  out_fd_ = out_fd;

  // Every byte as it is typed, nothing echoed, no signals from the keys
  // (Ctrl-C is the program's break), no translation either way.
  raw_ = saved_;
  raw_.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cflag = (raw_.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;

  enter_ = info.enter_screen + info.hide_cursor + info.clear;
  leave_ = info.reset_attributes + info.cursor_reset + info.show_cursor;
  // Without an alternate screen the program's screen is cleared away, so
  // that what follows the program starts on a clean one.
  leave_ += info.leave_screen.empty() ? info.clear : info.leave_screen;

  g_resized = 0;
  g_continued = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kCaughtCount; ++i) ::sigaction(kCaught[i], &action, &g_previous[i]);

  ::tcsetattr(in_fd_, TCSADRAIN, &raw_);
  open_ = true;

  if (::isatty(STDERR_FILENO)) {
    FILE* kept = std::tmpfile();
    if (kept) {
      kept_stderr_ = ::dup(::fileno(kept));
      std::fclose(kept);  // the file lives on in kept_stderr_
      saved_stderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
      std::fflush(stderr);
      ::dup2(kept_stderr_, STDERR_FILENO);
    }
  }

  g_emergency.in_fd = in_fd_;
  g_emergency.out_fd = out_fd_;
  g_emergency.saved = saved_;
  g_emergency.saved_stderr = saved_stderr_;
  g_emergency.leave_size = std::min(leave_.size(), sizeof g_emergency.leave);
  std::memcpy(g_emergency.leave, leave_.data(), g_emergency.leave_size);
  g_emergency.armed = true;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit(EmergencyRestore);
    g_previous_terminate = std::set_terminate(OnTerminate);
  }

  Write(enter_);
  return true;
}

void TerminalSession::Restore() {
  if (!open_) return;
  open_ = false;
  g_emergency.armed = false;
  Write(leave_);
  ::tcsetattr(in_fd_, TCSADRAIN, &saved_);
  for (int i = 0; i < kCaughtCount; ++i) ::sigaction(kCaught[i], &g_previous[i], nullptr);
  TakeSignals();
  end_signals_.reset();
  if (saved_stderr_ >= 0) {
    std::fflush(stderr);
    ::dup2(saved_stderr_, STDERR_FILENO);
    ::close(saved_stderr_);
    saved_stderr_ = -1;
    char buffer[4096];
    ssize_t n;
    ::lseek(kept_stderr_, 0, SEEK_SET);
    while ((n = ::read(kept_stderr_, buffer, sizeof buffer)) > 0) {
      WriteAll(STDERR_FILENO, buffer, static_cast<std::size_t>(n));
    }
  }
  if (kept_stderr_ >= 0) {
    ::close(kept_stderr_);
    kept_stderr_ = -1;
  }
}

int TerminalSession::wake_fd() const {
  return SignalWakeFd();
}

TerminalSize TerminalSession::Size() const {
  TerminalSize size;
  struct winsize ws {};
  if (::ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    size.cols = 80;
    size.rows = 25;
    return size;
  }
  size.cols = ws.ws_col;
  size.rows = ws.ws_row;
  if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
    size.cell_aspect = (static_cast<double>(ws.ws_ypixel) / ws.ws_row) /
                       (static_cast<double>(ws.ws_xpixel) / ws.ws_col);
  }
  return size;
}

bool TerminalSession::Write(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = ::write(out_fd_, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pfd {
          out_fd_, POLLOUT, 0
        };
        ::poll(&pfd, 1, 100);
        continue;
      }
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

TerminalSession::Signals TerminalSession::TakeSignals() {
  DrainSignalWake();
  Signals signals;
  signals.terminate = TakeEndSignal();
  signals.redraw = g_resized || g_continued;
  g_resized = 0;
  if (g_continued) {
    g_continued = 0;
    // Whoever stopped the process may have put the terminal back: take it
    // again.
    if (open_) {
      ::tcsetattr(in_fd_, TCSADRAIN, &raw_);
      Write(enter_);
    }
  }
  return signals;
}

}  // namespace host::terminal
