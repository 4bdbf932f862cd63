// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The index file: the intro picture, the music module and the article list
// with the titles that the contents menu shows.
#include <array>
#include <cstdint>
#include <string_view>

#include "reader/magazine_files.h"

namespace reader {

constexpr int MaxArticles = 12;

struct ArticleEntry {
  FileName fileName;
  Title menuTitle;
};

struct MagazineIndexRecord {
  FileName introPicture, musicModule;
  std::array<ArticleEntry, MaxArticles + 1> articles;  // slots 1..12; 0 unused
  std::uint8_t articleCount;                           // 0..12
};

extern MagazineIndexRecord MagazineIndex;

// Empties `MagazineIndex`, as at program start.
void ResetMagazineIndex();

// Reads ".\res2\" followed by `name` (at most 12 characters) into
// `MagazineIndex`. A missing or unreadable file is a run-time error.
void ReadIndex(std::string_view name);

// Removes leading and trailing blanks and leaves no two blanks in a row.
void TrimBlanks(TextLine& text);

}  // namespace reader
