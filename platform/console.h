// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text console (the CRT unit of the original): one current attribute,
// output at the cursor with wrap after column 80 and scroll below row 25, the
// control bytes 7, 8, 10, 13, the keyboard and the delay. Rows and columns
// count from 1.
#include <cstdint>
#include <string_view>

namespace platform::console {

// The console's own state, kept by the PC (platform/pc.h).
struct ConsoleState {
  std::uint8_t attribute = 0x07;
  bool scan_pending = false;  // the second read of an extended key
  std::uint8_t pending_scan = 0;
};

// The attribute under the cursor, blink cleared, becomes the current one.
void Initialise();

std::uint8_t TextAttribute();
void SetTextAttribute(std::uint8_t attribute);
// attribute := (attribute AND 70h) OR (c AND 8Fh)
void SetTextColour(std::uint8_t colour);
// attribute := (attribute AND 8Fh) OR ((c AND 7) shl 4)
void SetBackgroundColour(std::uint8_t colour);

void ClearScreen();  // spaces in the current attribute, cursor to 1,1
void GotoXY(int column, int row);
int WhereX();
int WhereY();

void WriteChar(std::uint8_t byte);
void Write(std::string_view bytes);
void WriteLine(std::string_view bytes = {});  // then CR LF
void WriteNumber(long value);                 // decimal, no padding

// True when a key is waiting. A test made after the screen changed first
// waits for the next display refresh, so each frame is shown.
bool KeyPressed();
// Waits for a key and gives its character; an extended key gives 0 and its
// scan code on the next call. Ctrl-Break ends the program with exit code 255.
std::uint8_t ReadKey();

void Delay(std::uint32_t ms);

}  // namespace platform::console
