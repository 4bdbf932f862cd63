// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Holding the terminal: raw input, the alternate screen and the cursor
// hidden while the program runs, and everything put back as it was on every
// way out. SIGTERM, SIGHUP and SIGINT are caught (host/core/end_signals.h:
// a flag and a byte on a pipe that wakes the event wait), as are SIGWINCH and
// SIGCONT (redraw), on the same pipe. SIGTSTP puts the terminal back before
// the stop; SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL put it back and then
// end the process as the signal would (core dump and exit status kept).
// What is written to standard error meanwhile (when that is the terminal
// too) is kept and written out after the terminal is put back, so that it
// does not land in the middle of the picture.
#include <termios.h>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/end_signals.h"
#include "host/terminal/terminal_info.h"

namespace host::terminal {

struct TerminalSize {
  int cols = 0, rows = 0;
  int pixel_width = 0, pixel_height = 0;  // of the whole terminal, 0 when not said
  double cell_aspect = 2.0;               // cell height / width, from the pixel size where known
};

class TerminalSession {
 public:
  TerminalSession() = default;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession() { Restore(); }

  // Takes over the terminal on `in_fd` (input) and `out_fd` (output); false,
  // with a reason, when either is not a terminal. One session at a time.
  bool Open(int in_fd, int out_fd, const TerminalInfo& info, std::string* error);
  // Puts back the input mode, the attributes, the cursor and the screen, and
  // the signal handlers as they were. Safe to call twice.
  void Restore();
  bool is_open() const { return open_; }
  // Ctrl-Z: the terminal put back and the process group stopped until
  // SIGCONT; TakeSignals then says to redraw.
  void Suspend();

  int in_fd() const { return in_fd_; }
  // Readable when a signal has come.
  int wake_fd() const;

  TerminalSize Size() const;

  // Writes all of `bytes` in as few writes as the terminal takes; false when
  // the terminal is gone.
  bool Write(std::string_view bytes);

  struct Signals {
    int terminate = 0;    // SIGTERM, SIGHUP or SIGINT, 0 for none
    bool redraw = false;  // the size changed, or the process was continued
  };
  // What came since the last call; empties the wake pipe.
  Signals TakeSignals();

 private:
  bool open_ = false;
  std::optional<EndSignalCatcher> end_signals_;  // while open
  int in_fd_ = -1, out_fd_ = -1;
  struct termios saved_ {};
  struct termios raw_ {};
  std::string enter_, leave_;
  int saved_stderr_ = -1;  // the terminal, while standard error is kept
  int kept_stderr_ = -1;   // what was written to standard error meanwhile
};

}  // namespace host::terminal
