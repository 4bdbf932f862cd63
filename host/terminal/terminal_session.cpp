// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_session.h"

#include "host/native/fault_fade.h"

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
// changed, the process was continued, stopped (Ctrl-Z), or ended by a fault.
constexpr int kCaught[] = {SIGWINCH, SIGCONT};
constexpr int kCaughtCount = sizeof kCaught / sizeof kCaught[0];
constexpr int kFatal[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kFatalCount = sizeof kFatal / sizeof kFatal[0];

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
struct sigaction g_previous[kCaughtCount];
struct sigaction g_previous_fatal[kFatalCount];
struct sigaction g_previous_stop;
struct sigaction g_stop_action;

// What puts the terminal back, kept where an exit or std::terminate can
// reach it without the session.
// Everything in it is used from signal handlers: plain data, written out
// with write(2) only.
struct Emergency {
  volatile sig_atomic_t armed = 0;
  int in_fd = -1, out_fd = -1, saved_stderr = -1, kept_stderr = -1;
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

// Puts the terminal back with async-signal-safe calls only: the leave
// string written as it was built at Open, the saved mode, standard error
// back on the terminal with what was kept of it written out.
void EmergencyLeave() {
  WriteAll(g_emergency.out_fd, g_emergency.leave, g_emergency.leave_size);
  ::tcsetattr(g_emergency.in_fd, TCSADRAIN, &g_emergency.saved);
}

void EmergencyRestore() {
  if (!g_emergency.armed) return;
  g_emergency.armed = 0;
  EmergencyLeave();
  if (g_emergency.saved_stderr >= 0) {
    ::dup2(g_emergency.saved_stderr, STDERR_FILENO);
    if (g_emergency.kept_stderr >= 0 && ::lseek(g_emergency.kept_stderr, 0, SEEK_SET) == 0) {
      char buffer[1024];
      ssize_t n;
      while ((n = ::read(g_emergency.kept_stderr, buffer, sizeof buffer)) > 0) {
        WriteAll(STDERR_FILENO, buffer, static_cast<std::size_t>(n));
      }
    }
  }
}

// A fault or an abort: the terminal put back, then the signal's own action
// (the one there before, normally the default: a core dump and the exit
// status of the signal), which comes as soon as the handler returns.
extern "C" void OnFatal(int sig) {
  EmergencyRestore();
  // The music fades as at every other end, rather than cut at full level.
  FadeOnFault();
  for (int i = 0; i < kFatalCount; ++i) {
    if (kFatal[i] != sig) continue;
    struct sigaction previous = g_previous_fatal[i];
    if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    ::sigaction(sig, &previous, nullptr);
  }
  ::raise(sig);
}

// Ctrl-Z or SIGTSTP: the terminal put back, the process stopped as by
// default; after SIGCONT (or when the stop was refused, in an orphaned
// process group) the display takes the terminal again and redraws.
extern "C" void OnStop(int /*sig*/) {
  const int saved_errno = errno;
  if (g_emergency.armed) EmergencyLeave();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &g_stop_action, nullptr);
  g_continued = 1;
  WakeFromSignalHandler();
  errno = saved_errno;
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

// Every byte as it is typed, nothing echoed, no signals from the keys
// (Ctrl-C is the program's break), no translation either way.
struct termios RawMode(const struct termios& saved) {
  struct termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// What puts the screen back as it was.
std::string LeaveString(const TerminalInfo& info) {
  // The mouse reports off too: the view of a small terminal turns them on.
  std::string leave = info.reset_attributes + info.exit_acs + info.cursor_reset + info.show_cursor +
                      "\x1b[?1006l\x1b[?1000l";
  // Without an alternate screen the program's screen is cleared away, so
  // that what follows the program starts on a clean one.
  leave += info.leave_screen.empty() ? info.clear : info.leave_screen;
  return leave;
}

// The size change, the continue, the stop and the faults caught, the
// handlers there before kept.
void CatchSignals() {
  g_resized = 0;
  g_continued = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kCaughtCount; ++i) ::sigaction(kCaught[i], &action, &g_previous[i]);
  g_stop_action = action;
  g_stop_action.sa_handler = OnStop;
  ::sigaction(SIGTSTP, &g_stop_action, &g_previous_stop);
  struct sigaction fatal {};
  fatal.sa_handler = OnFatal;
  sigemptyset(&fatal.sa_mask);
  for (int i = 0; i < kFatalCount; ++i) ::sigaction(kFatal[i], &fatal, &g_previous_fatal[i]);
}

// Standard error on the terminal goes to a file while the screen is the
// program's: `kept` is that file, `saved` the terminal.
void KeepStandardError(int& kept, int& saved) {
  if (!::isatty(STDERR_FILENO)) return;
  FILE* file = std::tmpfile();
  if (!file) return;
  kept = ::dup(::fileno(file));
  std::fclose(file);  // the file lives on in `kept`
  saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  std::fflush(stderr);
  ::dup2(kept, STDERR_FILENO);
}

// What EmergencyRestore needs, copied where it can reach it, and the exit
// and std::terminate hooked to it (once).
void ArmEmergency(int in_fd, int out_fd, const struct termios& saved, int saved_stderr,
                  int kept_stderr, const std::string& leave) {
  g_emergency.in_fd = in_fd;
  g_emergency.out_fd = out_fd;
  g_emergency.saved = saved;
  g_emergency.saved_stderr = saved_stderr;
  g_emergency.kept_stderr = kept_stderr;
  g_emergency.leave_size = std::min(leave.size(), sizeof g_emergency.leave);
  std::memcpy(g_emergency.leave, leave.data(), g_emergency.leave_size);
  g_emergency.armed = 1;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit(EmergencyRestore);
    g_previous_terminate = std::set_terminate(OnTerminate);
  }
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

  raw_ = RawMode(saved_);
  // enacs after smcup: entering the alternate screen may reset the sets.
  enter_ = info.enter_screen + (info.enter_acs.empty() ? "" : info.enable_acs) + info.hide_cursor +
           info.clear;
  leave_ = LeaveString(info);
  CatchSignals();
  ::tcsetattr(in_fd_, TCSADRAIN, &raw_);
  open_ = true;
  KeepStandardError(kept_stderr_, saved_stderr_);
  ArmEmergency(in_fd_, out_fd_, saved_, saved_stderr_, kept_stderr_, leave_);
  Write(enter_);
  return true;
}

void TerminalSession::Restore() {
  if (!open_) return;
  open_ = false;
  g_emergency.armed = 0;
  Write(leave_);
  ::tcsetattr(in_fd_, TCSADRAIN, &saved_);
  for (int i = 0; i < kCaughtCount; ++i) ::sigaction(kCaught[i], &g_previous[i], nullptr);
  for (int i = 0; i < kFatalCount; ++i) ::sigaction(kFatal[i], &g_previous_fatal[i], nullptr);
  ::sigaction(SIGTSTP, &g_previous_stop, nullptr);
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

void TerminalSession::Suspend() {
  // As the terminal's own Ctrl-Z would: the whole process group stops.
  if (open_) ::kill(0, SIGTSTP);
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
    size.pixel_width = ws.ws_xpixel;
    size.pixel_height = ws.ws_ypixel;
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
