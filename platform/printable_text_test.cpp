// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/printable_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PrintableText, EscapesWhatATerminalWouldTakeAsACommand) {
  struct Case {
    std::string_view text, printed;
  } cases[] = {
      {".\\res2\\EDITOR.TXT", ".\\res2\\EDITOR.TXT"},
      {"\x1B[2J.TXT", "\\x1B[2J.TXT"},                 // clears the screen
      {"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},      // sets the window title
      {"a\rb\nc\td\x7F", "a\\x0Db\\x0Ac\\x09d\\x7F"},  // C0 and DEL
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},  // CSI as a UTF-8 C1 control
      {"\x9B"
       "2J",
       "\\x9B2J"},  // a lone byte, not UTF-8
      {"Espa\xC3\xB1"
       "a \xE2\x82\xAC \xF0\x9F\x8E\xB5",
       "Espa\xC3\xB1"
       "a \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
      {"ART\xA1"
       "CULO",
       "ART\\xA1CULO"},                     // code page 437, not UTF-8
      {"\xC0\xAF", "\\xC0\\xAF"},           // an overlong '/'
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xE2\x82", "\\xE2\\x82"},           // cut short
      {std::string_view("a\0b", 3), "a\\x00b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableText(c.text), c.printed) << c.printed;
}

}  // namespace
}  // namespace platform
