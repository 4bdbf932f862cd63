// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The site's search index, search-index.js, made at export time from the
// text of every article page (search_text.h) and loaded by the search box
// the first time it is used (host/web/page/search.js), as a script so that
// a site opened from file:// can load it:
//
//   var KormalintaSearch = {
//     "issues": [{"dir": "issue1", "title": "...", "articles": ["Editorial", ...]}, ...],
//     "pages": [[ISSUE, ARTICLE, PAGE, ["line", ...]], ...],   // ISSUE from 0
//     "words": "word1 word2 ...",        // folded, sorted, blank-separated
//     "hits": [[P*32+ROW, ...], ...]     // for each word: page index and row 1-23,
//                                        // ascending, each after the first as the
//                                        // difference from the one before
//   };
//
// A page's lines are its body rows 1 to 23 (trailing empty rows dropped).
#include <string>
#include <vector>

#include "tools/magtool/jobs/search_text.h"

namespace magtool {

struct IndexedIssue {
  std::string dir, title;           // the site's folder of the issue, its title (UTF-8)
  const IssueText* text = nullptr;  // nothing for an issue the reader cannot read
};

std::string SearchIndexScript(const std::vector<IndexedIssue>& issues);

// JSON string syntax for UTF-8 text, with "<" escaped so that the text can
// sit in a script.
std::string JsonString(std::string_view utf8);

}  // namespace magtool
