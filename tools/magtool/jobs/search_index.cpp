// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/jobs/search_index.h"

#include <cstdio>
#include <map>
#include <set>

namespace magtool {

// Builds the text of the search script from the pages of the given issues. SearchIndexScript
// numbers the pages through all issues with one counter and gathers each word's places in a sorted
// map, then writes the words and their lists from that one map. Text from the issues goes through
// JsonString, which writes quotes, backslashes, control characters and "<" as escapes and passes
// bytes of 0x80 and up unchanged.
std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

// The lines of a page without its trailing empty rows.
std::vector<std::string> Kept(const PageText& page) {
  std::vector<std::string> lines = page.lines;
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The items must be JSON already; they are joined as they are.
std::string List(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "]";
}

}  // namespace

std::string SearchIndexScript(const std::vector<IndexedIssue>& issues) {
  std::vector<std::string> issue_entries, page_entries;
  std::map<std::string, std::set<long>> hits;  // sorted words, each page*32+row once
  long page_number = 0;
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const IndexedIssue& issue = issues[i];
    std::vector<std::string> titles;
    if (issue.text)
      for (const std::string& t : issue.text->contents.titles) titles.push_back(JsonString(t));
    issue_entries.push_back("{\"dir\":" + JsonString(issue.dir) + ",\"title\":" +
                            JsonString(issue.title) + ",\"articles\":" + List(titles) + "}");
    // The issue's entry is already written by now, with no articles, so that the issue numbers in
    // the page entries still match their places in the list.
    if (!issue.text) continue;
    for (const PageText& page : issue.text->pages) {
      const std::vector<std::string> lines = Kept(page);
      std::vector<std::string> quoted;
      for (std::size_t row = 0; row < lines.size(); ++row) {
        quoted.push_back(JsonString(lines[row]));
        // The first row of page 2 gives 2 * 32 + 0 + 1 = 65. The row part must stay below 32, or
        // it would run into the next page's numbers. The set drops a word's repeats within a row.
        for (const std::string& w : Words(Fold(lines[row])))
          hits[w].insert(page_number * 32 + static_cast<long>(row) + 1);
      }
      page_entries.push_back("[" + std::to_string(i) + "," + std::to_string(page.article) + "," +
                             std::to_string(page.page) + "," + List(quoted) + "]");
      // Goes up once for each page entry, so it is that entry's index in the list, across issues.
      ++page_number;
    }
  }
  std::string words, lists;
  // One pass writes both outputs, so the nth word belongs to the nth list.
  for (const auto& [word, at] : hits) {
    words += (words.empty() ? "" : " ") + word;
    std::string list;
    long last = 0;
    for (long h : at) {  // each after the first as its distance from the one before
      // Places 33, 35 and 66 become 33, 2, 31; the first is whole because last starts at 0.
      list += (list.empty() ? "" : ",") + std::to_string(h - last);
      last = h;
    }
    lists += std::string(lists.empty() ? "" : ",\n") + "[" + list + "]";
  }
  return "var KormalintaSearch = {\n\"issues\":" + List(issue_entries) + ",\n\"pages\":[\n" +
         [&] {
           std::string all;
           for (std::size_t k = 0; k < page_entries.size(); ++k)
             all += (k ? ",\n" : "") + page_entries[k];
           return all;
         }() +
         "],\n\"words\":" + JsonString(words) + ",\n\"hits\":[\n" + lists + "]\n};\n";
}

}  // namespace magtool
