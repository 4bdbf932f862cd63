// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal as a live display: the PC's screen drawn in character cells
// (text mode as code page 437 in the DAC's colours, mode 13h as half
// blocks), keys decoded from what the terminal sends, and the terminal put
// back as it was when the run ends, whichever way it ends.
#include <memory>
#include <string>
#include <vector>

#include "host/core/host_options.h"
#include "host/live/live_host.h"
#include "host/render/picture.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/picture_protocols.h"
#include "host/terminal/screen_view.h"
#include "host/terminal/screen_writer.h"
#include "host/terminal/terminal_info.h"
#include "host/terminal/terminal_session.h"

namespace host::terminal {

class TerminalDisplay : public live::LiveDisplay {
 public:
  explicit TerminalDisplay(int in_fd = 0, int out_fd = 1, Graphics graphics = Graphics::kAuto)
      : in_fd_(in_fd), out_fd_(out_fd), graphics_(graphics) {}
  ~TerminalDisplay() override { TerminalDisplay::Close(); }

  bool Open(std::string* error) override;
  void Close() override;
  void Show(const platform::VgaState& vga, std::uint64_t now_us) override;
  void Update(std::uint64_t /*now_us*/) override {}
  // Blink is the terminal's own: nothing is ever due.
  std::uint64_t NextDueMicros(std::uint64_t /*now_us*/) override { return platform::kForever; }
  // Throws the halt with exit code 128 + signal when SIGTERM, SIGHUP or
  // SIGINT came, or 128 + SIGHUP when the terminal went away.
  void WaitEvents(std::uint64_t timeout_us, std::vector<live::InputEvent>& out) override;

 private:
  // `new_frame`: the view follows what changed since the last frame.
  void Draw(bool new_frame = false);
  void SetMouse(bool on);
  // Asks the terminal (once, at Open, within a short time) for its cell size
  // in pixels and what pictures it shows; chooses the protocol.
  void QueryPictures();
  // The picture protocol from the answers and --graphics; a protocol asked
  // for that the answers do not confirm is said on standard error.
  void ChooseProtocol(const std::string& answers);
  // Mode 13h as a picture; false when it does not fit (half blocks then).
  bool DrawPicture();
  void HandleSignals();
  // Reads what the terminal sent; false when it is gone.
  bool ReadInput(std::vector<DecodedKey>& keys);
  void Deliver(std::vector<DecodedKey>& keys, std::vector<live::InputEvent>& out);

  int in_fd_, out_fd_;
  Graphics graphics_;
  PictureProtocol protocol_ = PictureProtocol::kBlocks;
  int cell_width_ = 0, cell_height_ = 0;  // pixels, 0 when not known
  bool picture_shown_ = false;
  render::IndexedImage picture_, last_picture_;
  std::array<std::uint32_t, 256> last_colours_{};
  TerminalInfo info_;
  TerminalSession session_;
  std::unique_ptr<ScreenWriter> writer_;
  KeyDecoder decoder_;
  TerminalSize size_;
  std::unique_ptr<platform::VgaState> shown_;  // the last frame, for redraws
  render::DacTable dac_;
  ScreenView view_;
  CellGrid screen_, last_screen_;  // the 80x25 text screen, now and at the last frame
  CursorState screen_cursor_, last_screen_cursor_;
  bool mouse_ = false;
  bool half_blocks_ = true;  // the character set has them (else a pixel a cell)  // the wheel
                             // reported (only while the view is clipped)
  CellGrid cells_;
  CursorState cursor_;
  std::string out_;
  std::vector<DecodedKey> keys_;
};

}  // namespace host::terminal
