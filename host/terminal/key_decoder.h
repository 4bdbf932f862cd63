// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes typed at a terminal as BIOS keys: the escape sequences of xterm, VT
// terminals, rxvt and the Linux console for the arrows, Home, End, PgUp,
// PgDn, Ins, Del and F1-F10 become extended keys; control characters,
// printable ASCII and UTF-8 (where code page 437 has the character) become
// ordinary keys; Ctrl-C is the break; Ctrl-Z, Shift-arrows and the mouse
// wheel are host keys. Answers of the terminal (device attributes, window
// reports, graphics replies) are dropped, never keys. A lone Esc is told apart from the start
// of a sequence by the time that passes without the rest of one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace host::terminal {

// Keys the terminal host keeps for itself: they never reach the program.
enum class HostKey {
  kNone,
  kSuspend,  // Ctrl-Z
  // Shift with an arrow, or the mouse wheel: the view of a screen larger
  // than the terminal moves (otherwise Shift-arrows are the arrows).
  kViewUp,
  kViewDown,
  kViewLeft,
  kViewRight,
};

struct DecodedKey {
  bool is_break = false;  // Ctrl-C
  HostKey host = HostKey::kNone;
  platform::KeyEntry key;  // otherwise
};

class KeyDecoder {
 public:
  // How long an Esc waits for the rest of a sequence.
  static constexpr std::uint64_t kEscapeTimeoutUs = 50'000;

  // Decodes `bytes`, read at `now_us` (any steady clock), into `out`. An
  // unfinished sequence at the end is kept for the next call.
  void Feed(std::string_view bytes, std::uint64_t now_us, std::vector<DecodedKey>& out);

  // When what is kept must be decided (platform::kForever: nothing kept).
  std::uint64_t Deadline() const;

  // At or after the deadline: a lone Esc becomes the Esc key (Esc O and
  // Esc [ the keys they are alone); an unfinished sequence or character is
  // dropped.
  void Expire(std::uint64_t now_us, std::vector<DecodedKey>& out);

 private:
  // Decodes one key from the front of `in`: the bytes it used, 0 when `in`
  // holds only the start of one.
  static std::size_t DecodeOne(std::string_view in, std::vector<DecodedKey>& out);

  std::string pending_;
  std::uint64_t pending_since_ = 0;
};

}  // namespace host::terminal
