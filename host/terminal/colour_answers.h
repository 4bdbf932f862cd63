// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal's own word on its colours, where the terminfo entry of a TERM
// shared by many (xterm: 8 colours) understates it: XTGETTCAP (DCS + q) of
// terminfo's RGB and colors (kitty, foot, WezTerm; xterm with allowTcapOps),
// and the 256th palette colour (OSC 4 ; 255 ; ?), which a terminal of 256
// colours answers (xterm by default).
#include <string_view>

#include "host/terminal/terminal_colour.h"

namespace host::terminal {

// The question: RGB and colors, hex-encoded; palette colour 255.
inline constexpr std::string_view kColourQuery =
    "\x1bP+q524742;636f6c6f7273\x1b\\\x1b]4;255;?\x1b\\";

// The colour mode the answers in `answers` say (direct colour where RGB is
// known, 256 where colors is 256 or more or colour 255 answered, 16 where
// colors is less), else `otherwise` (COLORTERM and terminfo's).
ColourMode ColourModeFromAnswers(std::string_view answers, ColourMode otherwise);

}  // namespace host::terminal
