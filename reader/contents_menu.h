// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The contents menu: the contents screen image with the article titles over
// it, one highlighted; the arrow keys move the highlight.
#include <cstdint>
#include <string_view>

namespace reader {

// Shows the menu until Enter or Esc. Gives the chosen article number (1 to
// `articleCount`; 0 when the index lists no article) or -1 for Esc. Leaves
// the screen cleared and the current attribute 0Fh (white on black).
std::int16_t ShowContents();

// Copies the first 4000 bytes of ".\res2\" followed by `name` (at most 12
// characters) to the text screen. A missing file or a shorter one is a
// run-time error.
void LoadScreenImage(std::string_view name);

}  // namespace reader
