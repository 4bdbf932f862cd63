// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What DOS leaves on the screen when a program ends, as text: the rows of
// the text screen, trailing blanks and trailing empty rows dropped.
#include <functional>
#include <string>

#include "platform/vga_state.h"

namespace host {

// One character (as Unicode) appended in some encoding.
using AppendCharacter = std::function<void(std::string& out, char32_t ch)>;

// One code page 437 byte as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// In UTF-8, or each character through `append`. Empty in mode 13h (no text
// screen is shown).
std::string FinalScreenText(const platform::VgaState& vga,
                            const AppendCharacter& append = AppendUtf8);

}  // namespace host
