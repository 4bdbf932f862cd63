// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run-time error in a message box, for a program started from a desktop,
// where nobody sees standard error.
#include <string>

namespace host::window {

// Shows `text` in a modal error box titled `title`; does nothing when no
// box can be shown.
void ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace host::window
