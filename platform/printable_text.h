// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text from data (a file name from an index, a path) made safe to print on a
// terminal: control characters (C0, DEL and the C1 range) and bytes that are
// not UTF-8 are written as \xHH, so no byte of the data reaches a terminal as
// a command. Printable ASCII and UTF-8 characters pass unchanged.
#include <string>
#include <string_view>

namespace platform {

std::string PrintableText(std::string_view text);

// The same for a message of several lines: each line made printable, the
// line ends kept. Every line a program writes for a person (on standard
// error, in a report) passes through one of the two.
std::string PrintableLines(std::string_view text);

}  // namespace platform
