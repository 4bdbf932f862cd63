// SPDX-License-Identifier: GPL-3.0-or-later
// The index file: read at start-up with the reader's own ReadIndex, then
// walked line by line as the reader walks it, to say what each line is to it.
#include <algorithm>
#include <vector>

#include "reader/magazine_files.h"
#include "reader/magazine_index.h"
#include "tools/magtool/checks/checker.h"

namespace magtool {

namespace {

using reader::ArticleListEnd;
using reader::ArticleListStart;
using reader::IntroPictureKeyword;
using reader::MusicModuleKeyword;

// Has the reader load the index, then walks the same lines again to explain each one. CheckIndex
// drives the walk: NextIndexLine hands out lines and moves IndexWalk on, CheckKeywordValue takes
// the line after an intro or music keyword, CheckArticleList takes lines up to the end keyword,
// and a line that matches nothing goes to CheckStrayLine. The line numbers gathered in IndexLines
// let later checks point back to the index. The walk must consume lines exactly as the reader
// does, or its slots would no longer match those of MagazineIndex.
constexpr std::string_view kKeywords[] = {IntroPictureKeyword, MusicModuleKeyword, ArticleListStart,
                                          ArticleListEnd};

// Letters folded and blanks dropped: what a keyword written carelessly
// still looks like.
std::string Canonical(std::string_view line) {
  // Only ASCII letters are folded, and blanks go from the middle too: "[ A b ]" becomes "[ab]".
  std::string out;
  for (char c : line) {
    if (c == ' ' || c == '\t') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

bool IsKeyword(std::string_view line) {
  for (std::string_view k : kKeywords) {
    if (line == k) return true;
  }
  return false;
}

std::string_view NearKeyword(std::string_view line) {
  const std::string canonical = Canonical(line);
  for (std::string_view k : kKeywords) {
    // An exact keyword is not a near one, so it gives an empty result. The keywords themselves are
    // not folded, so this works only while they are lower case and free of blanks.
    if (canonical == k && line != k) return k;
  }
  return {};
}

// Letters to change, add or drop to make `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the usual distance table is enough: after round i, row[j] is the cost of turning
  // the first i letters of a into the first j of b.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous round's value for j - 1, which the loop is about to overwrite and the
    // substitution case still needs.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A line written as a section, "[name]", that is none of the keywords: the
// closest keyword when one is near (a letter or two away), else empty.
std::string_view ClosestKeyword(std::string_view canonical) {
  std::string_view best;
  // With a strict comparison, 3 lets through distances of 0 to 2 only, and the earlier keyword in
  // the table wins a tie.
  std::size_t best_distance = 3;
  for (std::string_view k : kKeywords) {
    const std::size_t d = EditDistance(canonical, k);
    if (d < best_distance) best = k, best_distance = d;
  }
  return best;
}

std::string Text(std::string_view s) {
  return std::string(s);
}

}  // namespace

// The index's lines as the reader's line reader gave them, and the next one
// the walk takes.
struct IndexWalk {
  std::vector<std::string> lines;
  std::size_t next = 0;
  bool AtEnd() const { return next >= lines.size(); }
};

// The next line, cut to the reader's line length (an empty one past the end),
// with its 1-based number in `lineNo`.
std::string Checker::NextIndexLine(IndexWalk& walk, int& line_no) {
  // Past the end this is one more than the last line's number; CheckValue relies on that to get
  // back to the keyword's line.
  line_no = static_cast<int>(walk.next) + 1;
  if (walk.AtEnd()) return {};
  std::string s = walk.lines[walk.next++];
  if (s.size() > reader::LineLength) {
    Warn("line-cut", Shown(reader::IndexFileName), line_no,
         std::to_string(s.size()) + " bytes; the reader keeps the first " +
             std::to_string(reader::LineLength) + " of a line");
    s.resize(reader::LineLength);
  }
  return s;
}

IndexLines Checker::CheckIndex() {
  IndexLines where;
  const std::string file = Shown(reader::IndexFileName);
  if (!Step(file, "start-up", [] {
        reader::ResetMagazineIndex();
        reader::ReadIndex(reader::IndexFileName);
      }))
    return where;
  // Set as soon as the reader has the index, so the article checks still run if the walk below
  // cannot.
  index_read_ = true;
  const std::optional<Bytes> raw = RawFile(reader::IndexFileName);
  if (!raw) return where;
  CheckLineEnds(*raw, file);
  std::optional<std::vector<std::string>> lines = ReaderLinesOfFile(reader::IndexFileName);
  if (!lines) return where;

  // The same walk as the reader's: the current line is tested against each
  // keyword in turn, so a value line is itself tested for the ones after.
  IndexWalk walk{std::move(*lines)};
  int slot = 0, lists = 0;
  while (!walk.AtEnd()) {
    int line_no = 0;
    std::string line = NextIndexLine(walk, line_no);
    // Comments exist only at this level. A value line or a list line that starts with "#" is taken
    // by the functions below and never gets here.
    if (!line.empty() && line[0] == '#') continue;
    bool matched = false;
    // The order matters: the intro picture's value is then tested as the music keyword, but the
    // music value is not tested as the intro keyword.
    for (std::string_view keyword : {IntroPictureKeyword, MusicModuleKeyword}) {
      if (line != keyword) continue;
      matched = true;
      int& seen = keyword == IntroPictureKeyword ? where.intro_line : where.sound_line;
      // The value replaces the keyword as the current line, so a value that reads as the list
      // start opens a list just below. matched stays true, which keeps a value from being reported
      // as a stray line.
      line = CheckKeywordValue(walk, keyword, line_no, seen);
    }
    if (line == ArticleListStart) {
      matched = true;
      if (++lists > 1) {
        Warn("second-list", file, line_no,
             "a second article list: its articles are numbered on after those of the first");
      }
      CheckArticleList(walk, line_no, slot, where);
    }
    if (!matched) CheckStrayLine(line, line_no);
  }
  // Only the intro picture is required here; an index without the music keyword gets no finding
  // for it.
  if (where.intro_line == 0)
    Fail("no-intro", file, 0,
         "no " + Text(IntroPictureKeyword) + " line: the intro picture has no name");
  // The emptiness test uses the reader's own count, because slot is also advanced by a list's end
  // line.
  if (lists == 0)
    Warn("no-articles", file, 0,
         "no " + Text(ArticleListStart) + " list: the menu lists no article");
  else if (reader::MagazineIndex.articleCount == 0)
    Warn("no-articles", file, 0, "the article list is empty: the menu lists no article");
  return where;
}

// The line after `keyword` (on line `keywordLine`) is its value, whatever it
// says; gives that line.
std::string Checker::CheckKeywordValue(IndexWalk& walk, std::string_view keyword, int keyword_line,
                                       int& seen) {
  // Must be read before NextIndexLine moves on, or a value on the very last line would be taken
  // for a missing one.
  const bool at_end = walk.AtEnd();
  int value_line = 0;
  std::string value = NextIndexLine(walk, value_line);
  if (seen != 0) {
    // seen still holds the earlier keyword's line, and its value stands on the line after, hence
    // the + 1. It is updated only after this warning.
    Warn("repeated-keyword", Shown(reader::IndexFileName), keyword_line,
         "a second " + Text(keyword) + ": its value replaces that of line " +
             std::to_string(seen + 1));
  }
  seen = keyword_line;
  CheckValue(Text(keyword), value, value_line, at_end);
  return value;
}

void Checker::CheckValue(const std::string& keyword, const std::string& value, int line,
                         bool at_end) {
  const std::string file = Shown(reader::IndexFileName);
  if (at_end) {
    Fail("missing-value", file, line - 1,
         keyword + " is the last line: the name after it is empty");
    return;
  }
  if (value.empty()) {
    Fail("missing-value", file, line, "the line after " + keyword + " is empty: the name is empty");
    return;
  }
  if (IsKeyword(value) || value[0] == '#') {
    Warn("value-is-keyword", file, line,
         "the line after " + keyword + " is its value whatever it says: " + Quote(value) +
             " is taken as a file name");
  }
  // A name that is too long is still tested for blanks below, so one value can give several
  // findings.
  if (value.size() > reader::FileNameLength) {
    Fail("name-cut", file, line,
         "the name " + Quote(value) + " has " + std::to_string(value.size()) +
             " characters; the reader keeps " + std::to_string(reader::FileNameLength) +
             " and opens " + Quote(value.substr(0, reader::FileNameLength)));
  }
  // front() and back() need a non-empty string, which the returns above ensure.
  if (value.front() == ' ' || value.back() == ' ') {
    Warn(
        "value-blanks", file, line,
        "the name " + Quote(value) + " has blanks around it, which the reader keeps as part of it");
  }
}

// From the line after the list's start (on `listLine`) to its end line or the
// end of the file; `slot` numbers on across lists, as the reader's does.
void Checker::CheckArticleList(IndexWalk& walk, int list_line, int& slot, IndexLines& where) {
  const std::string file = Shown(reader::IndexFileName);
  std::string current;
  bool dropped_noted = false;
  do {
    // A slot is taken before the line is known, so the end line uses one as well: after two
    // articles slot is 3, and a second list starts at 4. It stops growing at one past the limit,
    // which marks the list as full.
    if (slot <= reader::MaxArticles) ++slot;
    if (walk.AtEnd()) {
      Fail("list-unterminated", file, list_line,
           "the article list has no " + Text(ArticleListEnd) + ": it ends at the end of the file");
      break;
    }
    int ln = 0;
    const std::string raw_line = NextIndexLine(walk, ln);
    current = raw_line;
    if (!current.empty()) {
      // The end keyword and the empty line are both tested on the trimmed text, while raw_line
      // keeps the original for CheckArticleLine to compare.
      reader::TextLine trimmed(current);
      reader::TrimBlanks(trimmed);
      current = trimmed.str();
    }
    // Has to come before the limit test: in a list of exactly 12 articles the end line arrives
    // with slot at 13 and must not be reported as dropped.
    if (current == ArticleListEnd) break;
    if (slot > reader::MaxArticles) {
      if (!dropped_noted) {
        Fail("articles-over-12", file, ln,
             "the reader lists " + std::to_string(reader::MaxArticles) +
                 " articles: this line and the list lines after it are dropped");
        dropped_noted = true;
      }
      // Dropped lines are still read, so that the walk finds the end of the list and goes on after
      // it.
      continue;
    }
    where.article_line[slot] = ln;
    if (current.empty()) {
      Fail("empty-list-line", file, ln,
           "an empty line in the list is an article with no title and no file name");
    } else {
      CheckArticleLine(raw_line, current, ln);
    }
  } while (current != ArticleListEnd);
}

void Checker::CheckArticleLine(const std::string& raw, const std::string& trimmed, int line) {
  const std::string file = Shown(reader::IndexFileName);
  // Strips only the outer blanks, so that a difference from trimmed comes from inside the line: "
  // A  B<c" gives "A  B<c" against "A B<c". Blanks at the ends alone cause no warning.
  std::string ends = raw;
  while (!ends.empty() && ends.front() == ' ') ends.erase(0, 1);
  while (!ends.empty() && ends.back() == ' ') ends.pop_back();
  if (ends != trimmed) {
    Warn("blanks-squeezed", file, line,
         "the reader squeezes runs of blanks in article lines: it reads " + Quote(trimmed));
  }
  // The caller has already dealt with empty lines, so there is a first character.
  if (trimmed[0] == '#') {
    Warn("comment-in-list", file, line,
         "inside the article list a line starting with \"#\" is an article, not a comment");
  }
  if (IsKeyword(trimmed)) {
    // Of the misspelt keywords only the end line is reported, since missing it makes the list run
    // on.
    Warn("keyword-in-list", file, line,
         Quote(trimmed) + " inside the article list is read as an article, not as a keyword");
  } else if (NearKeyword(trimmed) == ArticleListEnd) {
    Warn("keyword-not-recognised", file, line,
         Quote(trimmed) + " is not the end line " + Text(ArticleListEnd) +
             " (letters must be lower case): it is read as an article");
  }
  // The first "<" splits the line; a later one becomes part of the file name.
  const std::size_t p = trimmed.find('<');
  std::string title, name;
  if (p == std::string::npos) {
    name = trimmed;
    Warn("no-title", file, line,
         "no \"<\": the whole line is taken as the file name and the menu shows no title");
  } else {
    // The character before "<" is dropped whatever it is. "News <a.txt" has p = 5 and gives
    // "News"; "News<a.txt" has p = 4 and gives "New", which the separator warning shows.
    title = p >= 1 ? trimmed.substr(0, p - 1) : std::string();
    name = trimmed.substr(p + 1);
    if (p <= 1) {
      Warn("no-title", file, line,
           "nothing before \"<\" but the separator: the menu shows no title");
    } else if (trimmed[p - 1] != ' ') {
      Warn("separator", file, line,
           "the character before \"<\" is taken as the separator and dropped: the menu shows " +
               Quote(title));
    }
  }
  if (title.size() > reader::TitleLength) {
    Warn("title-cut", file, line,
         "the menu title " + Quote(title) + " has " + std::to_string(title.size()) +
             " characters; the menu shows " + Quote(title.substr(0, reader::TitleLength)));
  }
  if (name.empty()) {
    Fail("missing-value", file, line, "no file name after \"<\"");
    return;
  }
  // The cut name is the one the reader opens, so this is an error, while a cut title only looks
  // different and is a warning.
  if (name.size() > reader::FileNameLength) {
    Fail("name-cut", file, line,
         "the file name " + Quote(name) + " has " + std::to_string(name.size()) +
             " characters; the reader keeps " + std::to_string(reader::FileNameLength) +
             " and opens " + Quote(name.substr(0, reader::FileNameLength)));
  }
  if (name.find('>') != std::string::npos) {
    Warn("name-bracket", file, line,
         "the \">\" after the file name is part of it: the reader opens " +
             Quote(name.substr(0, reader::FileNameLength)));
  }
}

// A line outside the list that is no keyword: one written nearly so, or a
// list end with no list open.
void Checker::CheckStrayLine(const std::string& line, int line_no) {
  const std::string file = Shown(reader::IndexFileName);
  // Tested first, so an end line in the wrong case is reported as a misspelt keyword and not as an
  // unknown one.
  if (std::string_view near = NearKeyword(line); !near.empty()) {
    Warn("keyword-not-recognised", file, line_no,
         Quote(line) + " looks like " + Text(near) +
             " but is not one: a keyword is recognised only written exactly so, in lower "
             "case with no blanks; the line is ignored");
  } else if (line == ArticleListEnd) {
    // Any other line that is not in square brackets with something between them gets no finding at
    // all.
    Warn("stray-list-end", file, line_no, Text(ArticleListEnd) + " with no list open is ignored");
  } else if (const std::string canonical = Canonical(line);
             canonical.size() > 2 && canonical.front() == '[' && canonical.back() == ']') {
    std::string known;
    for (std::string_view k : kKeywords) known += (known.empty() ? "" : ", ") + Text(k);
    // Compares the folded form, so case and blanks do not count towards the distance of two
    // letters.
    const std::string_view closest = ClosestKeyword(canonical);
    Warn("unknown-keyword", file, line_no,
         Quote(line) + " is no keyword the reader knows (" + known + ")" +
             (closest.empty() ? "" : "; did you mean " + Text(closest) + "?") +
             " The line is ignored, and the line after it is read as any other" +
             (closest == MusicModuleKeyword ? ": the issue plays no music" : ""));
  }
}

}  // namespace magtool
