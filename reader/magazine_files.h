// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The magazine's files in the data directory, the keywords of the index and
// the widths of the fields the reader reads them into. Named once here for
// the reader and for the tools that check what it will make of a file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace reader {

inline constexpr std::string_view FontFileName = "fe_8x16.fnt";
inline constexpr std::string_view IndexFileName = "kormalin.ini";
inline constexpr std::string_view ScreenFileName = "kormali2.bin";

// The font file: 256 glyphs of this many rows, one byte a row.
inline constexpr std::uint8_t FontGlyphHeight = 16;

// The index's keywords: each a whole line, exactly so, in lower case.
inline constexpr std::string_view IntroPictureKeyword = "[intro_img]";
inline constexpr std::string_view MusicModuleKeyword = "[sound]";
inline constexpr std::string_view ArticleListStart = "[articulos]";
inline constexpr std::string_view ArticleListEnd = "[fin_articulos]";

// A line of the index or of an article is read into this many characters;
// the rest of the line is dropped.
inline constexpr std::size_t LineLength = 120;
// A file name of the index (the DOS 8.3 form).
inline constexpr std::size_t FileNameLength = 12;
// A menu title, and an article's author and title lines.
inline constexpr std::size_t TitleLength = 20;

using TextLine = platform::ShortString<LineLength>;
using FileName = platform::ShortString<FileNameLength>;
using Title = platform::ShortString<TitleLength>;

}  // namespace reader
