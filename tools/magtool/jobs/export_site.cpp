// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/jobs/export_site.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/dos_file.h"
#include "reader/data_directory.h"
#include "reader/magazine_files.h"
#include "tools/magtool/base/data_file.h"
#include "tools/magtool/base/output_folder.h"
#include "tools/magtool/jobs/cover.h"
#include "tools/magtool/jobs/issue_folders.h"
#include "tools/magtool/jobs/issue_text.h"
#include "tools/magtool/jobs/search_index.h"
#include "tools/magtool/jobs/search_text.h"

namespace magtool {

namespace {

// The files of the site that every page shares: the built-in web edition's
// (the reader and its page) and the site's own.
constexpr const char* kSharedFiles[] = {"magview.js", "kormalinta.js", "kormalinta.css", "site.css",
                                        "search.js",  "address.js",    "notices.html"};

// Text of blanks alone returns early as an empty string: substr with a start of npos would throw.
// Past that check a last non-blank is certain to exist, so last needs no check.
std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The name becomes a path component and part of a link, so only plain ASCII is let through.
// Refusing a leading '.' also rules out "." and "..". The ranges are spelled out, so no locale can
// widen them: a space or a byte of an accented letter fails the whole name.
bool SafeFolderName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

// The search box: a form whose field loads the index when first used
// (search.js); `root` leads from the page to the site's folder.
std::string SearchBox(const std::string& root) {
  // `root` goes into the attribute as it stands, without escaping; the callers pass only "" and
  // "../". Returning false from onsubmit keeps Enter in the field from reloading the page. The
  // label and aria-controls refer to fixed ids, so a page can hold one such box.
  return "<form class=\"search\" role=\"search\" data-root=\"" + root +
         "\" onsubmit=\"return false\">\n"
         "<label for=\"search\">Search every article</label>\n"
         "<input id=\"search\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
         "placeholder=\"a word, e.g. paleta\" aria-controls=\"results\">\n"
         "<div id=\"results\" class=\"results\" aria-live=\"polite\"></div>\n</form>\n";
}

// For the address: each page's text screen, by its FNV-1a hash (as
// address.js hashes the screen the program shows), and the contents menu as "".
std::string PagesScript(const IssueContents& contents, const WalkScreens& walk) {
  const auto hash = [](const ScreenImage& s) {
    std::uint32_t h = 2166136261u;
    // The exclusive or comes before the multiplication, and the product wraps at 32 bits. Both
    // must match address.js, or no screen would be found by its key.
    for (std::uint8_t b : s) h = (h ^ b) * 16777619u;
    char hex[9];
    // Eight digits with leading zeros, plus the terminating zero, fill the nine bytes exactly.
    std::snprintf(hex, sizeof hex, "%08x", h);
    return std::string(hex);
  };
  std::map<std::string, std::string> pages;  // the first page with a screen keeps it
  // Runs from the last page to the first, because a later assignment overwrites an earlier one. If
  // 2/3 and 1/1 show the same screen, "2/3" is stored first and "1/1" then replaces it. Articles
  // and pages count from 1, the vectors from 0.
  for (int k = contents.count; k >= 1; --k)
    for (int p = contents.pages[k - 1]; p >= 1; --p) {
      // A page for which the walk holds no screen gets no entry.
      const auto found = walk.screens.find(PageLabel(k, p));
      if (found != walk.screens.end())
        pages[hash(found->second)] = std::to_string(k) + "/" + std::to_string(p);
    }
  // Comes after the pages so that the menu wins over a page with an identical screen.
  const auto menu = walk.screens.find("menu");
  if (menu != walk.screens.end()) pages[hash(menu->second)] = "";
  std::string out;
  // The map is sorted by hash, so the same screens give the same script text on every run.
  for (const auto& [h, where] : pages)
    out += (out.empty() ? "" : ",") + JsonString(h) + ":" + JsonString(where);
  return "<script>var KormalintaPages = {" + out + "};</script>\n";
}

// The reader's page of the issue, in its folder of the site: the shared
// files from the folder above, a way back to the shelf, the search box, the
// screens that tell the address, and the address script.
std::string SiteIssuePage(std::string page, const SiteIssue& issue, const std::string& pages) {
  // Each replacement looks for the exact text of a tag in the page from IssuePage, so a change to
  // those tags there must be repeated here. The replacement texts do not contain the tag they
  // replace.
  page = ReplaceInPage(std::move(page), "<title>KORMALINTA</title>",
                       "<title>" + EscapeHtml(issue.title) +
                           "</title>\n<link rel=\"stylesheet\" href=\"../site.css\">");
  // The issue's page lies one folder below the shared files, hence the "../" here and on the
  // scripts.
  page = ReplaceInPage(std::move(page), "href=\"kormalinta.css\"", "href=\"../kormalinta.css\"");
  page = ReplaceInPage(std::move(page), "href=\"notices.html\"", "href=\"../notices.html\"");
  page = ReplaceInPage(std::move(page), "<body>",
                       "<body class=\"issue-page\">\n<nav class=\"site\" aria-label=\"Site\">"
                       "<a href=\"../index.html\">All issues</a> <span lang=\"es\">" +
                           EscapeHtml(issue.title) + "</span>\n" + SearchBox("../") + "</nav>");
  // The page table is set in its own script ahead of address.js, so KormalintaPages exists by the
  // time that script runs.
  page = ReplaceInPage(std::move(page), "<script src=\"kormalinta.js\"></script>",
                       pages +
                           "<script src=\"../kormalinta.js\"></script>\n"
                           "<script src=\"../address.js\"></script>");
  page = ReplaceInPage(std::move(page), "<script src=\"magview.js\"></script>",
                       "<script src=\"../magview.js\"></script>\n"
                       "<script src=\"../search.js\"></script>");
  return page;
}

std::string Pages(int n) {
  return std::to_string(n) + (n == 1 ? " page" : " pages");
}

// One issue on the shelf: cover, title, the articles as links to their
// first pages; or the reader's error line.
std::string ShelfEntry(const SiteIssue& issue, const IssueText* text) {
  // Relative to the shelf, which lies in the site's top folder.
  const std::string home = EscapeHtml(issue.dir) + "/index.html";
  std::string li = "<li class=\"issue" + std::string(issue.error.empty() ? "" : " unreadable") +
                   "\" id=\"issue-" + EscapeHtml(issue.dir) + "\">\n";
  // Must return before `text` is used: it is null for an issue the reader could not read. An entry
  // with an empty error therefore needs a text.
  if (!issue.error.empty())
    return li + "<h2 lang=\"es\">" + EscapeHtml(issue.title) +
           "</h2>\n<p class=\"error\">The reader cannot read this issue: <code>" +
           EscapeHtml(issue.error) + "</code></p>\n</li>\n";
  // The cover and the title link to the same page, so tabindex -1 leaves one stop for the
  // keyboard. The fixed width and height let the browser reserve the room before the picture
  // arrives.
  li += "<a class=\"cover\" href=\"" + home + "\" tabindex=\"-1\"><img src=\"covers/" +
        EscapeHtml(issue.dir) + ".png\" width=\"" + std::to_string(kCoverWidth) + "\" height=\"" +
        std::to_string(kCoverHeight) + "\" alt=\"Cover of " + EscapeHtml(issue.title) +
        "\"></a>\n<h2 lang=\"es\"><a href=\"" + home + "\">" + EscapeHtml(issue.title) +
        "</a></h2>\n<ol class=\"articles\" lang=\"es\">\n";
  // The fragment has the same article/page form as the values in PagesScript: article 3 of issue2
  // links to issue2/index.html#3/1.
  for (int k = 1; k <= text->contents.count; ++k)
    li += "<li><a href=\"" + home + "#" + std::to_string(k) + "/1\">" +
          EscapeHtml(text->contents.titles[k - 1]) + "</a> <span class=\"pages\" lang=\"en\">(" +
          Pages(text->contents.pages[k - 1]) + ")</span></li>\n";
  return li + "</ol>\n</li>\n";
}

std::string ShelfPage(const std::vector<SiteIssue>& issues,
                      const std::vector<std::optional<IssueText>>& texts) {
  std::string list;
  // `texts` runs parallel to `issues`, with an empty optional where the reader stopped, so both
  // must have the same length and order.
  for (std::size_t i = 0; i < issues.size(); ++i)
    list += ShelfEntry(issues[i], texts[i] ? &*texts[i] : nullptr);
  return "<!DOCTYPE html>\n<!-- made by magtool export site -->\n<html lang=\"en\">\n<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>KORMALINTA: every issue</title>\n<link rel=\"stylesheet\" href=\"site.css\">\n"
         "</head>\n<body class=\"shelf-page\">\n<header>\n<h1>KORMALINTA</h1>\n<p>" +
         std::to_string(issues.size()) + (issues.size() == 1 ? " issue" : " issues") +
         " of the disk magazine, read in the magazine's own reader.</p>\n" + SearchBox("") +
         "</header>\n<main>\n<ul class=\"shelf\">\n" + list +
         "</ul>\n</main>\n<p class=\"notices\"><a href=\"notices.html\">Licences and source "
         "code</a></p>\n"
         "<script src=\"search.js\"></script>\n</body>\n</html>\n";
}

// Reads one issue into the site's folder: its page, its data and its cover.
// Returns its text, or nothing (with the error in `issue`) when the reader
// cannot read it.
std::optional<IssueText> AddIssue(OutputFolder& folder, SiteIssue& issue) {
  try {
    // Reading the contents, walking the screens and building the page all precede the first Write.
    // An issue that stops the reader in one of these steps leaves no folder in the site.
    const IssueContents contents = ReadContents(issue.source);
    const WalkScreens walk = WalkThrough(issue.source, contents);
    // One ExportResult goes through both IssuePage and IssueDataScript, so its figures are copied
    // to the issue only after both calls.
    ExportResult counted;
    const std::string page = IssuePage(contents, walk, counted);
    folder.Write(issue.dir + "/index.html",
                 SiteIssuePage(page, issue, PagesScript(contents, walk)));
    folder.Write(issue.dir + "/issue-data.js", IssueDataScript(issue.source, contents, counted));
    if (std::optional<Bytes> cover = CoverPng(walk))
      folder.Write("covers/" + issue.dir + ".png", *cover);
    issue.articles = contents.count;
    issue.pages = counted.pages;
    issue.not_packed = counted.not_packed;
    issue.refused = counted.refused;
    issue.complete = counted.complete;
    return IssueTextOf(contents, walk);
  } catch (const ReaderStopped& e) {
    // Only ReaderStopped is turned into an entry on the shelf. Any other exception leaves
    // ExportSite before Commit.
    issue.error = e.line;
    return std::nullopt;
  }
}

std::uintmax_t FolderBytes(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code ec;
  // The error_code forms keep a failure to open or advance from throwing: the loop ends and the
  // sum so far is returned, 0 if the folder cannot be opened.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  return total;
}

}  // namespace

std::string IssueTitle(const fs::path& issue) {
  // Looked up as a DOS name, so both kormalin.ini and KORMALIN.INI are found on a file system that
  // tells case apart.
  const platform::ResolvedName resolved =
      platform::ResolveDosName(reader::DataFilePath(reader::IndexFileName).view(), issue);
  const std::optional<Bytes> bytes = ReadResolved(resolved, 1 << 20);
  std::string first;
  if (bytes) {
    const std::string text(bytes->begin(), bytes->end());
    first = Trimmed(text.substr(0, text.find_first_of("\r\n")));
  }
  if (first.starts_with('#') || first.starts_with(';')) {
    std::string title = Trimmed(first.substr(1));
    // The text is already trimmed, so " - " can only be found after at least one character and the
    // cut never empties a title. Only a bare comment mark does, and then the folder's name is
    // used. The conversion from code page 437 comes last, on the finished title.
    title = Trimmed(title.substr(0, title.find(" - ")));
    if (!title.empty()) return Cp437ToUtf8(title);
  }
  // A path that ends in a slash has an empty filename; "a/issue1/" gives "issue1" through its
  // parent.
  return issue.filename().empty() ? issue.parent_path().filename().string()
                                  : issue.filename().string();
}

std::vector<std::string> SiteFolderNames(const std::vector<fs::path>& issues) {
  std::vector<std::string> names;
  // Reserved from the start, since the site keeps its pictures in covers; an issue folder of that
  // name becomes covers-2.
  std::set<std::string> taken = {"covers"};
  for (std::size_t i = 0; i < issues.size(); ++i) {
    std::string base = issues[i].filename().empty() ? issues[i].parent_path().filename().string()
                                                    : issues[i].filename().string();
    if (!SafeFolderName(base)) base = "issue" + std::to_string(i + 1);
    std::string name = base;
    // insert both tests and reserves the name. Lower case is compared, so Issue1 followed by
    // issue1 gives Issue1 and issue1-2, which stay apart where case does not count.
    for (int n = 2; !taken.insert(Lower(name)).second; ++n) name = base + "-" + std::to_string(n);
    names.push_back(name);
  }
  return names;
}

SiteResult ExportSite(const std::vector<fs::path>& issues, const fs::path& out,
                      const ExportOptions& options) {
  auto say = [&](const std::string& what) {
    if (options.progress) options.progress(what);
  };
  if (!HaveWebEdition())
    throw Error(
        "this magtool was built without the web edition (em++ was not found when it was "
        "built): export site cannot write it");
  if (issues.empty()) throw Error("export site: no issues");
  const fs::path out_abs = fs::absolute(out);
  // Checked before any issue is read, so an output folder that is refused fails at once.
  CheckExportFolder(out_abs);
  std::vector<fs::path> inputs;
  for (const fs::path& issue : issues)
    for (const fs::path& data : IssueDataFolders(issue)) inputs.push_back(data);
  OutputFolder folder(out_abs, inputs);

  SiteResult result;
  // Named for the whole run at once, because a suffix depends on the issues before it.
  const std::vector<std::string> names = SiteFolderNames(issues);
  std::vector<std::optional<IssueText>> texts;
  for (std::size_t i = 0; i < issues.size(); ++i) {
    SiteIssue issue;
    issue.source = issues[i];
    issue.dir = names[i];
    issue.title = IssueTitle(issues[i]);
    say("reading " + issues[i].string());
    // One entry is added per issue even when it cannot be read, which keeps index i the same in
    // issues, names, texts and result.issues. AddIssue fills `issue` by reference, so the move has
    // to follow it.
    texts.push_back(AddIssue(folder, issue));
    result.issues.push_back(std::move(issue));
  }
  say("writing the shelf and the search index");
  // Filled only now that `texts` has stopped growing: the entries take pointers into it, which a
  // reallocation would leave dangling. An unreadable issue passes null.
  std::vector<IndexedIssue> indexed;
  for (std::size_t i = 0; i < issues.size(); ++i)
    indexed.push_back(
        {result.issues[i].dir, result.issues[i].title, texts[i] ? &*texts[i] : nullptr});
  folder.Write("search-index.js", SearchIndexScript(indexed));
  folder.Write("index.html", ShelfPage(result.issues, texts));
  for (const char* name : kSharedFiles) folder.Write(name, WebEditionFile(name));
  folder.Write(ExportMarkerFile(), std::string("made by magtool export site\n"));
  // Measured after the last Write, so the total includes the marker, and before Commit, while
  // folder.path() is where the files were written.
  result.bytes = FolderBytes(folder.path());
  // Last of all, so an exception in any step above leaves the export uncommitted.
  folder.Commit();
  return result;
}

}  // namespace magtool
