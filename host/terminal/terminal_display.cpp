// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_display.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "host/core/end_signals.h"
#include "host/terminal/colour_answers.h"
#include "host/terminal/half_blocks.h"
#include "host/terminal/text_cells.h"

namespace host::terminal {

namespace {

std::uint64_t SteadyMicros() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Microseconds to a poll timeout in milliseconds, rounded up so that the
// wait never ends before what it waits for.
int PollTimeout(std::uint64_t us) {
  if (us == platform::kForever) return -1;
  const std::uint64_t ms = (us + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

bool TerminalDisplay::Open(std::string* error) {
  if (session_.is_open()) return true;
  if (!::isatty(in_fd_) || !::isatty(out_fd_)) {
    *error = "standard input and output are not a terminal (use --display=none)";
    return false;
  }
  info_ = QueryTerminalInfo(out_fd_);
  if (!info_.addressable) {
    const char* term = std::getenv("TERM");
    *error = std::string("this terminal (TERM=") + (term ? term : "") +
             ") cannot move its cursor (use --display=none)";
    return false;
  }
  if (!session_.Open(in_fd_, out_fd_, info_, error)) return false;
  size_ = session_.Size();
  QueryPictures();
  CharacterSet charset(info_.codeset, info_.enter_acs, info_.exit_acs, info_.acs_pairs);
  half_blocks_ = charset.has_half_blocks();
  writer_ =
      std::make_unique<ScreenWriter>(info_.colour_mode,
                                     CursorStrings{info_.hide_cursor, info_.show_cursor,
                                                   info_.cursor_underline, info_.cursor_block},
                                     std::move(charset));
  Draw();
  return true;
}

void TerminalDisplay::QueryPictures() {
  protocol_ = PictureProtocol::kBlocks;
  const bool colours_known = info_.colour_mode == ColourMode::kTrueColour;
  if (graphics_ == Graphics::kBlocks && colours_known) return;
  // The cell size (XTWINOPS 16), kitty's graphics (a query that shows
  // nothing), the colours (XTGETTCAP of RGB and colors: the terminal's own
  // word, before its terminfo entry's, which for TERM=xterm says 8), and the
  // device attributes last: every terminal answers those, so once they are
  // in, the rest came or will not come.
  std::string query = "\x1b[16t";
  if (graphics_ == Graphics::kAuto || graphics_ == Graphics::kKitty) {
    query += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  }
  if (!colours_known) query += kColourQuery;
  query += "\x1b[c";
  if (!session_.Write(query)) return;
  std::string answers;
  const std::uint64_t deadline = SteadyMicros() + 200'000;
  while (answers.find("\x1b[?") == std::string::npos ||
         answers.find('c', answers.find("\x1b[?")) == std::string::npos) {
    const std::uint64_t now = SteadyMicros();
    if (now >= deadline) break;
    struct pollfd pfd {
      in_fd_, POLLIN, 0
    };
    if (::poll(&pfd, 1, PollTimeout(deadline - now)) <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    answers.append(buffer, static_cast<std::size_t>(n));
  }
  // Keys typed meanwhile go on to the program; the answers the decoder drops.
  decoder_.Feed(answers, SteadyMicros(), keys_);
  if (!colours_known) info_.colour_mode = ColourModeFromAnswers(answers, info_.colour_mode);
  if (graphics_ == Graphics::kBlocks) return;

  int rows_px = 0, cols_px = 0;
  if (std::sscanf(answers.c_str() + std::min(answers.find("\x1b[6;"), answers.size()),
                  "\x1b[6;%d;%dt", &rows_px, &cols_px) == 2 &&
      rows_px > 0 && cols_px > 0) {
    cell_height_ = rows_px;
    cell_width_ = cols_px;
  } else if (size_.pixel_width > 0 && size_.pixel_height > 0) {
    cell_width_ = size_.pixel_width / size_.cols;
    cell_height_ = size_.pixel_height / size_.rows;
  } else {
    cell_width_ = 8;  // not said: a common cell
    cell_height_ = 16;
  }
  ChooseProtocol(answers);
}

void TerminalDisplay::ChooseProtocol(const std::string& answers) {
  const std::size_t da = answers.find("\x1b[?");
  bool sixel = false;
  if (da != std::string::npos) {
    const std::string attributes = answers.substr(da + 3, answers.find('c', da) - da - 3);
    sixel = (";" + attributes + ";").find(";4;") != std::string::npos;
  }
  const char* program = std::getenv("TERM_PROGRAM");
  const char* lc_terminal = std::getenv("LC_TERMINAL");
  const bool iterm = (program && std::string(program) == "iTerm.app") ||
                     (lc_terminal && std::string(lc_terminal) == "iTerm2");
  const bool kitty = answers.find("\x1b_Gi=31;OK") != std::string::npos;
  // A protocol asked for is checked against what the terminal said: one it
  // cannot show would leave the screen blank.
  const char* refused = nullptr;
  switch (graphics_) {
    case Graphics::kSixel:
      protocol_ = sixel ? PictureProtocol::kSixel : PictureProtocol::kBlocks;
      refused = sixel ? nullptr : "sixel";
      break;
    case Graphics::kKitty:
      protocol_ = kitty ? PictureProtocol::kKitty : PictureProtocol::kBlocks;
      refused = kitty ? nullptr : "kitty";
      break;
    case Graphics::kIterm:
      protocol_ = iterm ? PictureProtocol::kIterm : PictureProtocol::kBlocks;
      refused = iterm ? nullptr : "iterm";
      break;
    default:
      if (kitty) {
        protocol_ = PictureProtocol::kKitty;
      } else if (iterm) {
        protocol_ = PictureProtocol::kIterm;
      } else if (sixel) {
        protocol_ = PictureProtocol::kSixel;
      }
  }
  if (refused) {
    // Standard error is kept aside while the screen is up: said after it.
    std::fprintf(stderr,
                 "%s: --graphics=%s: this terminal does not say it shows those pictures; half "
                 "blocks instead\n",
                 program_invocation_short_name, refused);
  }
}

bool TerminalDisplay::DrawPicture() {
  if (protocol_ == PictureProtocol::kBlocks || cell_width_ <= 0) return false;
  // The last row stays free: a sixel picture down to it would scroll.
  const int width = size_.cols * cell_width_, height = (size_.rows - 1) * cell_height_;
  const PictureScale scale = ChoosePictureScale(width, height);
  if (scale.sx == 0) return false;
  const std::uint32_t black = TerminalColour(info_.colour_mode, 0);
  cells_.Reset(size_.cols, size_.rows, Cell{U' ', black, black, false});
  cursor_ = CursorState{};
  writer_->Render(cells_, cursor_, out_);
  render::RenderFrame(*shown_, render::RenderOptions{}, picture_);
  if (picture_shown_ && picture_.pixels == last_picture_.pixels &&
      dac_.colours() == last_colours_) {
    return true;
  }
  const int col = (width - scale.width()) / 2 / cell_width_;
  const int row = (height - scale.height()) / 2 / cell_height_;
  out_ += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  switch (protocol_) {
    case PictureProtocol::kSixel:
      EncodeSixel(picture_, dac_.colours(), scale, out_);
      break;
    case PictureProtocol::kKitty:
      EncodeKitty(picture_, dac_.colours(), scale, out_);
      break;
    default:
      EncodeIterm(picture_, dac_.colours(), scale, out_);
      break;
  }
  writer_->ForgetCursor();
  last_picture_ = picture_;
  last_colours_ = dac_.colours();
  picture_shown_ = true;
  return true;
}

void TerminalDisplay::Close() {
  session_.Restore();
}

void TerminalDisplay::Show(const platform::VgaState& vga, std::uint64_t /*now_us*/) {
  if (!shown_) shown_ = std::make_unique<platform::VgaState>();
  *shown_ = vga;
  Draw(true);
}

void TerminalDisplay::SetMouse(bool on) {
  if (on == mouse_) return;
  mouse_ = on;
  // Button events in the SGR form (the wheel is buttons 64-67).
  out_ += on ? "\x1b[?1000h\x1b[?1006h" : "\x1b[?1006l\x1b[?1000l";
}

void TerminalDisplay::Draw(bool new_frame) {
  if (!session_.is_open() || !shown_) return;  // nothing shown yet: the screen is clear
  out_.clear();
  dac_.Update(shown_->dac);
  if (shown_->mode == platform::kModeGraphics && DrawPicture()) {
    last_screen_ = CellGrid{};
    SetMouse(false);
  } else if (shown_->mode == platform::kModeGraphics) {
    BuildGraphicsCells(*shown_, dac_, info_.colour_mode, size_.cols, size_.rows,
                       FitPicture(size_.cols, size_.rows, size_.cell_aspect), cells_, half_blocks_);
    cursor_ = CursorState{};
    last_screen_ = CellGrid{};
    SetMouse(false);
  } else {
    if (picture_shown_) {
      // The picture goes: kitty's lies over the cells; the others' cells
      // are written again.
      if (protocol_ == PictureProtocol::kKitty) out_ += "\x1b_Ga=d,q=2\x1b\\";
      writer_->Invalidate();
      picture_shown_ = false;
    }
    using platform::kTextColumns;
    using platform::kTextRows;
    BuildTextCells(*shown_, dac_, info_.colour_mode, info_.blink, kTextColumns, kTextRows, screen_,
                   screen_cursor_);
    view_.Resize(size_.cols, size_.rows, kTextColumns, kTextRows);
    if (last_screen_.cols != kTextColumns) {
      // Before the first text frame: what a cleared terminal shows.
      const std::uint32_t black = TerminalColour(info_.colour_mode, 0);
      last_screen_.Reset(kTextColumns, kTextRows, Cell{U' ', 0, black, false});
      last_screen_cursor_ = CursorState{};
    }
    if (new_frame) {
      view_.Follow(ChangedCells(last_screen_, last_screen_cursor_, screen_, screen_cursor_));
      last_screen_ = screen_;
      last_screen_cursor_ = screen_cursor_;
    }
    view_.Compose(screen_, screen_cursor_, info_.colour_mode, cells_, cursor_);
    SetMouse(view_.clipped());
  }
  writer_->Render(cells_, cursor_, out_);
  if (out_.empty()) return;
  if (!session_.Write(out_)) HaltBySignal(SIGHUP, "the terminal went away: ");
}

void TerminalDisplay::HandleSignals() {
  const TerminalSession::Signals signals = session_.TakeSignals();
  if (signals.terminate) HaltBySignal(signals.terminate);
  if (signals.redraw) {
    size_ = session_.Size();
    mouse_ = false;  // a stop turned it off; a resize may need it now
    writer_->Invalidate();
    picture_shown_ = false;
    Draw();
  }
}

bool TerminalDisplay::ReadInput(std::vector<DecodedKey>& keys) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) return false;
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), SteadyMicros(), keys);
    return true;
  }
}

void TerminalDisplay::Deliver(std::vector<DecodedKey>& keys, std::vector<live::InputEvent>& out) {
  for (DecodedKey& key : keys) {
    if (key.host == HostKey::kSuspend) {
      session_.Suspend();
      continue;
    }
    if (key.host != HostKey::kNone) {
      const bool text = shown_ && shown_->mode != platform::kModeGraphics;
      if (text && view_.clipped()) {
        const int rows = key.host == HostKey::kViewUp ? -1 : key.host == HostKey::kViewDown ? 1 : 0;
        const int cols = key.host == HostKey::kViewLeft    ? -1
                         : key.host == HostKey::kViewRight ? 1
                                                           : 0;
        if (view_.Move(rows, cols)) Draw();
        continue;
      }
      // Nothing to move: a Shift-arrow is the arrow; the wheel is nothing.
      if (key.key.scan == 0 && key.key.character == 0) continue;
    }
    live::InputEvent event;
    if (key.is_break) {
      event.kind = live::InputEvent::Kind::kBreak;
    } else {
      event.key = std::move(key.key);
    }
    out.push_back(std::move(event));
  }
  keys.clear();
}

void TerminalDisplay::WaitEvents(std::uint64_t timeout_us, std::vector<live::InputEvent>& out) {
  HandleSignals();
  const std::uint64_t start = SteadyMicros();
  std::uint64_t wait_us = timeout_us;
  const std::uint64_t deadline = decoder_.Deadline();
  if (deadline != platform::kForever) {
    const std::uint64_t until_deadline = deadline > start ? deadline - start : 0;
    if (until_deadline < wait_us) wait_us = until_deadline;
  }

  struct pollfd fds[2] = {{in_fd_, POLLIN, 0}, {session_.wake_fd(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, PollTimeout(wait_us));
  if (ready < 0 && errno != EINTR) HaltBySignal(SIGHUP, "the terminal went away: ");
  HandleSignals();
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    if (!ReadInput(keys_)) HaltBySignal(SIGHUP, "the terminal went away: ");
  }
  decoder_.Expire(SteadyMicros(), keys_);
  Deliver(keys_, out);
}

}  // namespace host::terminal
