// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An article file: the author line, the title line and the body lines, with
// the number of pages of `LinesPerPage` lines they make.
#include <array>
#include <cstdint>
#include <string_view>

#include "reader/magazine_files.h"

namespace reader {

constexpr int LinesPerPage = 23;
constexpr int MaxArticleLines = 315;

struct Article {
  Title author, title;
  std::array<TextLine, MaxArticleLines + 1> lines;  // 1..lineCount; 0 unused
  std::uint16_t lineCount, pageCount;
};

// Reads ".\res2\" followed by `name` (at most 12 characters) into `article`.
// Body lines beyond the 315th are read and dropped. A file error is a
// run-time error.
void LoadArticle(std::string_view name, Article& article);

}  // namespace reader
