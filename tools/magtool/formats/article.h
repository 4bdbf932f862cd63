// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Article files and their UTF-8 sources.
//
// Source: line 1 the author, line 2 the title (each at most 20 characters),
// then one line per screen row. Tags: {fg:X} text colour (hex digit 0-F),
// {bg:X} background (0-7), {byte:HH} one raw byte, {{ a literal brace, and
// {page} alone on a line to start a new page. A colour holds until it is
// changed, across page breaks too; the reader starts every page white on
// black, so the first line of a page gets markers that bring back the
// colours in force.
//
// Article file: code page 437, CR LF line ends, colours as the two-byte
// markers A6h/A7h + digit.
#include <string>
#include <string_view>

#include "platform/vga_state.h"
#include "reader/article_file.h"
#include "reader/magazine_files.h"
#include "reader/page_viewer.h"
#include "tools/magtool/base/common.h"

namespace magtool {

// The reader's facts, as the article tools count them.
inline constexpr int kLinesPerPage = reader::LinesPerPage;
inline constexpr int kMaxBodyLines = reader::MaxArticleLines;
inline constexpr int kScreenWidth = platform::kTextColumns;
inline constexpr int kMaxLineBytes = static_cast<int>(reader::LineLength);
inline constexpr int kMaxHeaderLength = static_cast<int>(reader::TitleLength);
inline constexpr std::uint8_t kTextColourMarker = reader::TextColourMarker;
inline constexpr std::uint8_t kBackgroundMarker = reader::BackgroundMarker;

struct EncodedArticle {
  std::string bytes;  // the article file; empty when diagnostics has errors
  int body_lines = 0;
  int pages = 0;
};

// `name` is used in the diagnostics. Every problem is reported, not just the
// first: characters code page 437 lacks, bytes the reader takes as controls,
// bad tags, lines too wide for a row or too long for the reader, header lines
// over 20 characters, more than 315 body lines.
EncodedArticle EncodeArticle(std::string_view source, const std::string& name,
                             Diagnostics& diagnostics);

// The source of an article file given as its lines, split as the reader
// splits them (ReaderLines, machine_session.h): EncodeArticle of the result
// gives back the same bytes for every file EncodeArticle wrote, and a file
// that shows the same on every page for any other. Every page but the last
// ends in {page}, in place of the empty lines that fill it.
std::string DecodeArticle(const std::vector<std::string>& lines, const std::string& name,
                          Diagnostics& diagnostics);

// One line of code page 437 text without colour tags (index lines, article
// headers): {{ and {byte:HH} are understood, every other character must be
// in code page 437 and not one the reader takes as a control.
std::string PlainLineToCp437(std::string_view utf8, const std::string& name, int line,
                             Diagnostics& diagnostics);
std::string PlainLineFromCp437(std::string_view bytes);

}  // namespace magtool
