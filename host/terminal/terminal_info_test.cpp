// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/terminal_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace host::terminal {
namespace {

// Sets an environment variable for one scope and puts back what it was.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    ::setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (was_) {
      ::setenv(name_, was_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> was_;
};

TEST(TerminalInfoTest, TheCursorShapeGoesBackToTheTerminalsDefault) {
  const ScopedVariable term("TERM", "xterm-256color");
  const TerminalInfo info = QueryTerminalInfo(1);
  ASSERT_TRUE(info.known);
  EXPECT_EQ(info.cursor_block, "\x1b[1 q");
  // DECSCUSR 0, not the entry's Se (a steady block).
  EXPECT_EQ(info.cursor_reset, "\x1b[0 q");
}

TEST(TerminalInfoTest, TheLineDrawingSetIsReadOnlyOutsideUtf8) {
  const ScopedVariable term("TERM", "xterm-256color");
  const ScopedVariable locale("LC_ALL", "C");
  TerminalInfo info = QueryTerminalInfo(1);
  EXPECT_EQ(info.codeset, "ANSI_X3.4-1968");
  EXPECT_EQ(info.enter_acs, "\x1b(0");
  EXPECT_EQ(info.exit_acs, "\x1b(B");
  EXPECT_NE(info.acs_pairs.find("qq"), std::string::npos);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  info = QueryTerminalInfo(1);
  EXPECT_EQ(info.codeset, "UTF-8");
  EXPECT_TRUE(info.enter_acs.empty());
}

// Where smacs is SO the line-drawing set is G1, which enacs sets up first;
// xterm's smacs designates G0 itself and has no enacs.
TEST(TerminalInfoTest, TheLineDrawingSetIsSetUpWhereTheTerminalNeedsIt) {
  const ScopedVariable locale("LC_ALL", "C");
  const struct {
    const char* term;
    const char* enable;
    const char* enter;
  } cases[] = {
      {"tmux-256color", "\x1b(B\x1b)0", "\x0e"},
      {"screen", "\x1b(B\x1b)0", "\x0e"},
      {"vt100", "\x1b(B\x1b)0", "\x0e"},
      {"xterm-256color", "", "\x1b(0"},
  };
  const ScopedVariable term("TERM", "");
  for (const auto& c : cases) {
    ::setenv("TERM", c.term, 1);
    const TerminalInfo info = QueryTerminalInfo(1);
    EXPECT_EQ(info.enable_acs, c.enable) << c.term;
    EXPECT_EQ(info.enter_acs, c.enter) << c.term;
  }
}

}  // namespace
}  // namespace host::terminal
