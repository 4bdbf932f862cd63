// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Code page 437 and Unicode: the character set of the text screen and of the
// programs' texts. Bytes 01h-1Fh and 7Fh are the graphic characters the VGA
// shows for them (smileys, card suits, arrows, the house), 00h is U+0000 and
// FFh the no-break space.
#include <cstdint>

namespace platform {

// The Unicode character shown for a code page 437 byte.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte whose character is `cp` (exactly the inverse of Cp437ToUnicode),
// or -1 when code page 437 has no such character.
int UnicodeToCp437(char32_t cp);

}  // namespace platform
