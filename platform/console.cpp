// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/frame_tracker.h"
#include "platform/host_link.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/run_error.h"
#include "platform/vga_state.h"

namespace platform::console {

namespace {

ConsoleState& State() {
  return ThePc().console;
}

void ScrollUp() {
  auto& text = Vga().text;
  constexpr int kRowBytes = kTextColumns * 2;
  std::copy(text.begin() + kRowBytes, text.end(), text.begin());
  for (int i = kTextMemoryBytes - kRowBytes; i < kTextMemoryBytes; i += 2) {
    text[i] = ' ';
    text[i + 1] = State().attribute;
  }
}

void LineFeed() {
  VgaState& vga = Vga();
  if (vga.cursor_row + 1 >= kTextRows) {
    ScrollUp();
  } else {
    ++vga.cursor_row;
  }
}

}  // namespace

void Initialise() {
  const VgaState& vga = Vga();
  int cell = (vga.cursor_row * kTextColumns + vga.cursor_col) * 2;
  State() = ConsoleState{};
  State().attribute = vga.text[cell + 1] & 0x7F;
}

std::uint8_t TextAttribute() {
  return State().attribute;
}
void SetTextAttribute(std::uint8_t attribute) {
  State().attribute = attribute;
}

void SetTextColour(std::uint8_t colour) {
  State().attribute = static_cast<std::uint8_t>((State().attribute & 0x70) | (colour & 0x8F));
}

void SetBackgroundColour(std::uint8_t colour) {
  State().attribute =
      static_cast<std::uint8_t>((State().attribute & 0x8F) | ((colour & 0x07) << 4));
}

void ClearScreen() {
  auto& text = Vga().text;
  for (int i = 0; i < kTextMemoryBytes; i += 2) {
    text[i] = ' ';
    text[i + 1] = State().attribute;
  }
  Vga().cursor_row = Vga().cursor_col = 0;
}

void GotoXY(int column, int row) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  Vga().cursor_col = static_cast<std::uint8_t>(column - 1);
  Vga().cursor_row = static_cast<std::uint8_t>(row - 1);
}

int WhereX() {
  return Vga().cursor_col + 1;
}
int WhereY() {
  return Vga().cursor_row + 1;
}

void WriteChar(std::uint8_t byte) {
  VgaState& vga = Vga();
  switch (byte) {
    case 7:
      Host().Bell();
      return;
    case 8:
      if (vga.cursor_col > 0) --vga.cursor_col;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      vga.cursor_col = 0;
      return;
    default:
      break;
  }
  int cell = (vga.cursor_row * kTextColumns + vga.cursor_col) * 2;
  vga.text[cell] = byte;
  vga.text[cell + 1] = State().attribute;
  if (++vga.cursor_col >= kTextColumns) {
    vga.cursor_col = 0;
    LineFeed();
  }
}

void Write(std::string_view bytes) {
  for (char c : bytes) WriteChar(static_cast<std::uint8_t>(c));
}

void WriteLine(std::string_view bytes) {
  Write(bytes);
  WriteChar(13);
  WriteChar(10);
}

void WriteNumber(long value) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%ld", value);
  Write(std::string_view(digits, static_cast<std::size_t>(n)));
}

bool KeyPressed() {
  const std::uint64_t refresh = NextRefreshMicros(NowMicros());
  if (ScreenChangedSincePresent()) {
    // The frame just drawn is shown before the keyboard is looked at.
    Host().WaitUntil(refresh);
    Host().Present();
    if (State().scan_pending || !Keyboard().Empty()) return true;
    Host().WaitForKey(NowMicros());
  } else {
    if (State().scan_pending || !Keyboard().Empty()) return true;
    Host().WaitForKey(refresh);
  }
  return !Keyboard().Empty();
}

std::uint8_t ReadKey() {
  ConsoleState& state = State();
  if (state.scan_pending) {
    state.scan_pending = false;
    return state.pending_scan;
  }
  if (ScreenChangedSincePresent()) Host().Present();
  while (Keyboard().Empty()) Host().WaitForKey(kForever);
  KeyEntry key = Keyboard().Pop();
  Host().KeyTaken(key);
  if (key.is_break) Halt(kExitBreak);
  if (key.character == 0) {
    state.scan_pending = true;
    state.pending_scan = key.scan;
  }
  return key.character;
}

void Delay(std::uint32_t ms) {
  Host().WaitUntil(NowMicros() + std::uint64_t{ms} * 1000);
}

}  // namespace platform::console
