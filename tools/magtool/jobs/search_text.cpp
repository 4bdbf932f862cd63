// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/jobs/search_text.h"

#include <algorithm>

namespace magtool {

namespace {

// U+00C0-U+00FF folded: accented letters to their base letter, the others
// (Ñ, Æ, Ø, Ð, Þ) to their lower case; the signs × ÷ stay.
constexpr char32_t kLatin1Fold[64] = {
    U'a', U'a', U'a', U'a', U'a', U'a', U'æ', U'c', U'e', U'e', U'e', U'e', U'i', U'i', U'i', U'i',
    U'ð', U'ñ', U'o', U'o', U'o', U'o', U'o', U'×', U'ø', U'u', U'u', U'u', U'u', U'y', U'þ', U'ß',
    U'a', U'a', U'a', U'a', U'a', U'a', U'æ', U'c', U'e', U'e', U'e', U'e', U'i', U'i', U'i', U'i',
    U'ð', U'ñ', U'o', U'o', U'o', U'o', U'o', U'÷', U'ø', U'u', U'u', U'u', U'u', U'y', U'þ', U'y'};

// Expects folded text: ASCII capitals are not word characters here. The two signs are ruled out
// first because they lie inside the accented letter range below.
bool WordCharacter(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
  if (c == U'×' || c == U'÷') return false;
  return c == U'µ' || (c >= 0xC0 && c <= 0x24F) || (c >= 0x370 && c <= 0x3FF);
}

std::u32string Decode(std::string_view utf8) {
  std::u32string out;
  if (!DecodeUtf8(utf8, out)) {
    // Not UTF-8 (a word from a command line in another locale): byte by byte.
    out.clear();
    // Each byte becomes the character of the same number, as in Latin-1: 0xE9 is read as é.
    for (unsigned char c : utf8) out += static_cast<char32_t>(c);
  }
  return out;
}

// A wanted word matches the beginning of a word, so "mus" finds "music" but "sic" does not.
bool LineHas(const std::vector<std::string>& words, const std::string& want) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& w) { return w.starts_with(want); });
}

}  // namespace

// One character always gives one character. É (0xC9) is entry 9 of the table, an e; Greek Α
// (0x391) becomes α (0x3B1). 0x3A2 is left out because no letter is assigned there.
char32_t FoldCharacter(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
  if (c >= 0xC0 && c <= 0xFF) return kLatin1Fold[c - 0xC0];
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek capitals
  return c;
}

std::string Fold(std::string_view utf8) {
  std::string out;
  for (char32_t c : Decode(utf8)) AppendUtf8(out, FoldCharacter(c));
  return out;
}

// Splits at everything that is not a word character, so "dos 6.22" gives "dos", "6" and "22". The
// text must have been through Fold, or capitals would split words too.
std::vector<std::string> Words(std::string_view folded) {
  std::vector<std::string> words;
  std::string word;
  for (char32_t c : Decode(folded)) {
    if (WordCharacter(c)) {
      AppendUtf8(word, c);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is emptied before the next word.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Every page counted in the contents gets an entry; one whose screen was not recorded has no
// lines.
IssueText IssueTextOf(const IssueContents& contents, const WalkScreens& walk) {
  IssueText text;
  text.contents = contents;
  for (int k = 1; k <= contents.count; ++k)
    for (int p = 1; p <= contents.pages[k - 1]; ++p) {
      PageText page{k, p, {}};
      const auto found = walk.screens.find(PageLabel(k, p));
      if (found != walk.screens.end()) {
        std::vector<std::string> rows = SourceLines(ScreenText(found->second));
        // ScreenText drops blank rows at the end, so the rows are filled up to 25 again before
        // rows 1 to 23 are taken; a short page would otherwise be read past its end.
        rows.resize(25);
        page.lines.assign(rows.begin() + 1, rows.begin() + 24);
      }
      text.pages.push_back(std::move(page));
    }
  return text;
}

// The contents come first because their page counts decide the keys of the walk. ReaderStopped
// from either step goes on to the caller.
IssueText ReadIssueText(const fs::path& issue) {
  const IssueContents contents = ReadContents(issue);
  return IssueTextOf(contents, WalkThrough(issue, contents));
}

// A line is a hit when it has all the wanted words, in any order; words spread over two lines do
// not count. The query is folded and split just as the lines are, so one argument may give several
// words.
std::vector<Hit> Find(const IssueText& text, const std::vector<std::string>& query) {
  std::vector<std::string> want;
  for (const std::string& q : query)
    for (std::string& w : Words(Fold(q))) want.push_back(std::move(w));
  std::vector<Hit> hits;
  // std::all_of is true for an empty list, so without this a query with no words would match every
  // line.
  if (want.empty()) return hits;
  for (const PageText& page : text.pages)
    for (std::size_t row = 0; row < page.lines.size(); ++row) {
      const std::vector<std::string> words = Words(Fold(page.lines[row]));
      if (std::all_of(want.begin(), want.end(),
                      [&](const std::string& w) { return LineHas(words, w); }))
        hits.push_back({page.article, page.page, static_cast<int>(row) + 1, page.lines[row]});
    }
  return hits;
}

}  // namespace magtool
