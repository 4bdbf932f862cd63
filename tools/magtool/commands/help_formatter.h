// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// magtool's help in 80 columns: CLI11's layout, with the lines that would be
// wider broken to fit.
#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

namespace magtool {

inline constexpr std::size_t kHelpWidth = 80;

// `text` with each line wider than `width` columns broken at its last blank
// that fits. The rest of an indented line goes on under the start of its
// description (after the first gap of two blanks) or its own indent. With
// `flow` (a text of paragraphs: a footer, a description), the rest of an
// unindented line joins the next line when that one goes on the same
// paragraph (not empty, not indented); without, it is a line of its own.
std::string WrapHelp(const std::string& text, std::size_t width, bool flow);

class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;
  // The whole text, option and subcommand lines too (and --help-all's,
  // indented further), without flowing.
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;
};

}  // namespace magtool
