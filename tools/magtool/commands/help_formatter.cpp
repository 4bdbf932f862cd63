// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/commands/help_formatter.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

namespace magtool {

namespace {

// Columns of UTF-8 text: its bytes that start a character.
std::size_t Columns(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Where a line wider than `width` breaks: its last blank at or before
// column `width` and after `from`, or npos when it has none there.
std::size_t BreakAt(const std::string& line, std::size_t width, std::size_t from) {
  std::size_t columns = 0, last_blank = std::string::npos;
  for (std::size_t i = 0; i < line.size() && columns <= width; ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    if (line[i] == ' ' && i > from) last_blank = i;
    ++columns;
  }
  return last_blank;
}

// Where the continuation of an indented line starts: under its description
// ("  --dither    Dither ..."), else under its first character.
std::size_t ContinuationIndent(const std::string& line, std::size_t indent) {
  const std::size_t gap = line.find("  ", indent);
  if (gap == std::string::npos) return indent;
  const std::size_t description = line.find_first_not_of(' ', gap);
  return description == std::string::npos ? indent : description;
}

class Wrapper {
 public:
  Wrapper(std::size_t width, bool flow) : width_(width), flow_(flow) {}

  void Add(std::string line) {
    if (!carry_.empty()) {
      if (!line.empty() && line.front() != ' ') {
        line = TakeCarry() + " " + line;
      } else {
        Flush();
      }
    }
    Wrap(std::move(line));
  }

  // Whatever is carried stands on lines of its own.
  void Flush() {
    while (!carry_.empty()) Wrap(TakeCarry());
  }

  const std::string& text() const { return out_; }

 private:
  std::string TakeCarry() { return std::exchange(carry_, std::string()); }

  void Wrap(std::string line) {
    const std::size_t indent = line.find_first_not_of(' ');
    const std::size_t next_indent =
        indent == 0 || indent == std::string::npos ? 0 : ContinuationIndent(line, indent);
    while (Columns(line) > width_) {
      const std::size_t at = BreakAt(line, width_, std::max(next_indent, indent));
      if (at == std::string::npos) break;
      out_ += line.substr(0, at) + "\n";
      std::string rest = line.substr(at + 1);
      if (next_indent == 0 && flow_) {
        carry_ = std::move(rest);  // an unindented paragraph flows on
        return;
      }
      line = std::string(next_indent, ' ') + rest;
    }
    out_ += line + "\n";
  }

  std::size_t width_;
  bool flow_;
  std::string out_, carry_;
};

}  // namespace

std::string WrapHelp(const std::string& text, std::size_t width, bool flow) {
  Wrapper wrapper(width, flow);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) wrapper.Add(line);
  wrapper.Flush();
  std::string out = wrapper.text();
  if (!text.empty() && text.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
  return WrapHelp(CLI::Formatter::make_description(app), kHelpWidth, true);
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  return WrapHelp(CLI::Formatter::make_footer(app), kHelpWidth, true);
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name,
                                     CLI::AppFormatMode mode) const {
  return WrapHelp(CLI::Formatter::make_help(app, std::move(name), mode), kHelpWidth, false);
}

}  // namespace magtool
