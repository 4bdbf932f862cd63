// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page viewer: an article between a title bar (row 1) and a status row
// (row 25), one page of `LinesPerPage` lines on rows 2 to 24, turned with the
// arrow keys; in-line markers A6h / A7h set the text / background colour.
#include <cstdint>
#include <string_view>

#include "reader/article_file.h"

namespace reader {

// In an article line, followed by a colour digit.
constexpr std::uint8_t TextColourMarker = 0xA6;
constexpr std::uint8_t BackgroundMarker = 0xA7;

// Loads ".\res2\" followed by `name`, shows page 1 and turns pages until Esc.
void ViewArticle(std::string_view name);

// Paints rows 1 and 25: banner, "-=[ title ]=-", "Por :" author, "Pag :".
void DrawArticleFrame(const Article& article);

// Clears the page area, shows page `page` (1 to `pageCount`; 1 for an article
// without body lines, shown as one empty page) and the page counter.
void ShowPage(std::uint8_t page, const Article& article);

// Rows 2 to 24 become spaces in light grey on black, straight into the text
// screen.
void ClearPageArea();

// Writes `line` from column 1 of `row` (1 to 25), obeying its colour
// markers; the current attribute is left as the markers set it.
void WriteMarkedLine(int row, std::string_view line);

// Sets the attribute bytes of the 80 cells of `row` to the current attribute.
void PaintRowAttribute(int row);

}  // namespace reader
