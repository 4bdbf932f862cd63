// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the subcommands' runs share: notes on standard error, output to a
// file or to standard output, and a progress line for long jobs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/magtool/base/common.h"

namespace magtool {

// "magtool: LINE" on standard error.
void Note(const std::string& line);

// Writes `bytes` to `path`, or to standard output for "-".
void Emit(const std::string& path, std::string_view bytes, const std::vector<fs::path>& inputs);

std::string AsString(const Bytes& bytes);

// Seconds done of a long job, on one line of a terminal; none when standard
// error is not one.
std::function<void(double)> SecondsProgress(double total, const std::string& what);

// "3 articles", "1 page".
std::string Count(std::size_t n, const char* one, const char* many);

}  // namespace magtool
