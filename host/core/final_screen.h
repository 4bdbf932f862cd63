// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What DOS leaves on the screen when a program ends, as UTF-8 text: the rows
// of the text screen, trailing blanks and trailing empty rows dropped.
#include <string>

#include "platform/vga_state.h"

namespace host {

// Empty in mode 13h (no text screen is shown).
std::string FinalScreenText(const platform::VgaState& vga);

// One code page 437 byte as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace host
