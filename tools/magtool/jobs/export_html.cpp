// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/jobs/export_html.h"

#include <algorithm>
#include <map>
#include <set>

#include "host/core/key_script.h"
#include "host/headless/headless_host.h"
#include "host/native/snapshot_writer.h"
#include "host/native/wav_writer.h"
#include "music/resident_player.h"
#include "platform/dos_file.h"
#include "platform/printable_text.h"
#include "platform/run_error.h"
#include "platform/vga_state.h"
#include "reader/article_file.h"
#include "reader/data_directory.h"
#include "reader/magazine_files.h"
#include "reader/magazine_index.h"
#include "reader/program_flow.h"
#include "tools/magtool/base/machine_session.h"
#include "tools/magtool/base/output_folder.h"
#include "tools/magtool/formats/screen.h"
#include "tools/magtool/jobs/issue_data.h"
#include "tools/magtool/jobs/issue_text.h"
#include "tools/magtool/jobs/web_assets.h"

namespace magtool {

namespace {

constexpr const char* kMarkerFile = ".magtool-export";

std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// An earlier export (it holds the marker file) or an empty folder may be
// replaced; anything else at `out` is the user's.
void CheckReplaceable(const fs::path& out) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(out, ec))) return;
  if (!fs::is_directory(fs::symlink_status(out, ec)) ||
      (!fs::exists(out / kMarkerFile, ec) && !fs::is_empty(out, ec)))
    throw Error(out.string() + ": exists and is not an earlier export; choose another folder");
}

std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Asset(std::string_view name) {
  const WebAsset* asset = FindWebAsset(name);
  if (!asset) throw Error("the built-in web edition lacks " + std::string(name));
  return asset->Text();
}

// True when `path` (below res2/) is the file of an article the reader
// stops on: without it the page would stop otherwise.
bool StopsOn(const IssueContents& contents, const std::string& path) {
  for (int k = 0; k < contents.count; ++k) {
    std::string name = contents.files[k];
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!contents.stops[k].empty() && Lower(name) == Lower(path)) return true;
  }
  return false;
}

// The text of every screen beside the canvas: the menu, each article (its
// pages in a <details>), the closing screen. Counts the pages in `result`.
std::string IssueAsText(const IssueContents& contents, const WalkScreens& walk,
                        ExportResult& result) {
  auto pre = [](const ScreenImage& s) {
    return "<pre lang=\"es\">" + Html(ScreenText(s)) + "</pre>\n";
  };
  const std::vector<int>& pages = contents.pages;
  std::string text =
      "<main id=\"text\" class=\"text\" aria-label=\"The issue as text\">\n"
      "<h1>The issue as text</h1>\n"
      "<section id=\"text-menu\"><h2>Contents</h2>\n" +
      pre(walk.screens.at("menu")) + "</section>\n";
  for (int k = 1; k <= contents.count; ++k) {
    // The page is English; the magazine's own words are Spanish.
    text += "<details id=\"text-article-" + std::to_string(k) + "\"><summary>" + std::to_string(k) +
            ". <span lang=\"es\">" + Html(contents.titles[k - 1]) + "</span> (" +
            Counted(pages[k - 1], "page", "pages") + ")</summary>\n";
    if (!contents.stops[k - 1].empty())
      text += "<p>magview stops here: " + Html(platform::PrintableText(contents.stops[k - 1])) +
              "</p>\n";
    for (int p = 1; p <= pages[k - 1]; ++p) {
      const std::string page = "Page " + std::to_string(p) + " of " + std::to_string(pages[k - 1]);
      text += "<section aria-label=\"" + page + "\"><h3>" + page + "</h3>\n" +
              pre(walk.screens.at("article " + std::to_string(k) + " page " + std::to_string(p))) +
              "</section>\n";
    }
    text += "</details>\n";
    result.pages += pages[k - 1];
  }
  text += "<section id=\"text-closing\"><h2>The closing screen</h2>\n" + pre(walk.closing) +
          "</section>\n</main>\n";
  return text;
}

// The reader's page with the issue's text in it.
std::string PageWithText(const std::string& text) {
  std::string index = ReplaceInPage(Asset("index.html"), "<script src=\"issue-data.js\">",
                                    text + "<script src=\"issue-data.js\">");
  return ReplaceInPage(std::move(index), "aria-label=\"The magazine's screen\"",
                       "role=\"img\" aria-label=\"The magazine's screen; its text is below, in "
                       "&quot;The issue as text&quot;\" aria-describedby=\"text\"");
}

// The page with the issue's text in it, the other pages and scripts, and
// the marker that says the folder is an export.
void WriteSite(OutputFolder& folder, const std::string& text) {
  folder.Write("index.html", PageWithText(text));
  for (const char* name :
       {"twister.html", "kormalinta.js", "kormalinta.css", "magview.js", "notices.html"})
    folder.Write(name, Asset(name));
  folder.Write(kMarkerFile, std::string("made by magtool export html\n"));
}

}  // namespace

bool HaveWebEdition() {
  return FindWebAsset("magview.js") != nullptr;
}

ExportResult ExportHtml(const fs::path& issue, const fs::path& out, const ExportOptions& options) {
  auto say = [&](const std::string& what) {
    if (options.progress) options.progress(what);
  };
  if (!HaveWebEdition())
    throw Error(
        "this magtool was built without the web edition (em++ was not found when it was "
        "built): export html cannot write it");
  std::error_code ec;
  if (!fs::is_directory(issue, ec)) throw Error(issue.string() + ": not a directory");
  const fs::path out_abs = fs::absolute(out);
  CheckReplaceable(out_abs);
  // The site is made beside its place and moved there when complete; it may
  // not replace or hold what it is made from.
  OutputFolder folder(out_abs, IssueDataFolders(issue));

  say("reading the issue");
  const IssueContents contents = ReadContents(issue);
  say("running the reader over " + Counted(contents.count, "article", "articles"));
  const WalkScreens walk = WalkThrough(issue, contents);

  ExportResult result;
  result.articles = contents.count;
  say("writing the site");
  folder.Write("issue-data.js", IssueDataScript(issue, contents, result));
  WriteSite(folder, IssueAsText(contents, walk, result));
  folder.Commit();
  return result;
}

// The parts `export site` (export_site.cpp) shares.
std::string IssueDataScript(const fs::path& issue, const IssueContents& contents,
                            ExportResult& result) {
  IssueData data = PackIssueData(issue);
  result.data_files = data.files;
  result.not_packed = std::move(data.skipped);
  for (const RefusedFile& file : data.refused) {
    result.refused.push_back(file.path + ": " + file.why);
    if (file.readable || StopsOn(contents, file.path)) result.complete = false;
  }
  return data.script;
}

std::string IssuePage(const IssueContents& contents, const WalkScreens& walk,
                      ExportResult& result) {
  return PageWithText(IssueAsText(contents, walk, result));
}

std::string ReplaceInPage(std::string text, std::string_view marker, const std::string& by) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos)
    throw Error("the built-in page lacks " + std::string(marker) + ": magtool is broken");
  return text.replace(at, marker.size(), by);
}

std::string EscapeHtml(std::string_view text) {
  return Html(text);
}

std::string WebEditionFile(std::string_view name) {
  return Asset(name);
}

void CheckExportFolder(const fs::path& out) {
  CheckReplaceable(out);
}

const char* ExportMarkerFile() {
  return kMarkerFile;
}

}  // namespace magtool
