// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/export_html.h"

#include <algorithm>
#include <map>
#include <set>

#include "host/core/key_script.h"
#include "host/core/snapshot_writer.h"
#include "host/core/wav_writer.h"
#include "host/headless/headless_host.h"
#include "music/resident_player.h"
#include "platform/dos_file.h"
#include "platform/run_error.h"
#include "platform/vga_state.h"
#include "reader/article_file.h"
#include "reader/data_directory.h"
#include "reader/magazine_files.h"
#include "reader/magazine_index.h"
#include "reader/program_flow.h"
#include "tools/magtool/data_file.h"
#include "tools/magtool/issue_text.h"
#include "tools/magtool/machine_session.h"
#include "tools/magtool/output_folder.h"
#include "tools/magtool/screen.h"
#include "tools/magtool/web_assets.h"

namespace magtool {

namespace {

constexpr const char* kMarkerFile = ".magtool-export";

std::string Base64(const Bytes& data) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  const std::size_t n = data.size();
  for (std::size_t i = 0; i < n; i += 3) {
    const std::uint32_t v =
        data[i] << 16 | (i + 1 < n ? data[i + 1] << 8 : 0) | (i + 2 < n ? data[i + 2] : 0);
    out += abc[v >> 18 & 63];
    out += abc[v >> 12 & 63];
    out += i + 1 < n ? abc[v >> 6 & 63] : '=';
    out += i + 2 < n ? abc[v & 63] : '=';
  }
  return out;
}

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

// A name the reader can ask for: at most the 12 characters of a DOS 8.3
// name, printable ASCII, no separator.
bool ReaderName(const std::string& name) {
  if (name.empty() || name.size() > 12) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c > ' ' && c < 0x7F && c != '\\' && c != '/' && c != ':' && c != '"';
  });
}

// issue-data.js: every file of res2/ that the reader can open, read by the
// reader's own rule (links held below the data folder, plain files only),
// as pack-issue.mjs writes it: var KormalintaIssue = {"files":{...}};
std::string PackIssue(const fs::path& issue, ExportResult& result) {
  std::set<std::string> names;
  for (const fs::path& folder : IssueDataFolders(issue)) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      names.insert(it->path().filename().string());
  }
  std::string files;
  std::set<std::string> packed;  // in lower case: the reader's names ignore it
  for (const std::string& name : names) {
    if (!ReaderName(name)) {
      result.not_packed.push_back(name + ": not a name the reader can open (8.3, ASCII)");
      continue;
    }
    if (!packed.insert(Lower(name)).second) {
      result.not_packed.push_back(name + ": the same name as another file but for letter case");
      continue;
    }
    const platform::ResolvedName resolved =
        platform::ResolveDosName(reader::DataFilePath(name).view(), issue);
    const std::optional<Bytes> bytes = ReadResolved(resolved, kMaxCheckedBytes);
    if (!bytes) {
      result.not_packed.push_back(name + (resolved.error != 0
                                              ? std::string(": the reader cannot open it (") +
                                                    platform::DosErrorText(resolved.error) + ")"
                                              : std::string(": over 64 MB or unreadable")));
      continue;
    }
    files +=
        std::string(files.empty() ? "" : ",") + "\"res2/" + name + "\":\"" + Base64(*bytes) + "\"";
    ++result.data_files;
  }
  return "var KormalintaIssue = {\"files\":{" + files + "}};\n";
}

// `text` with `marker` replaced by `by`; the embedded page must hold it.
std::string Replace(std::string text, std::string_view marker, const std::string& by) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos)
    throw Error("the built-in page lacks " + std::string(marker) + ": magtool is broken");
  return text.replace(at, marker.size(), by);
}

std::string Asset(std::string_view name) {
  const WebAsset* asset = FindWebAsset(name);
  if (!asset) throw Error("the built-in web edition lacks " + std::string(name));
  return asset->Text();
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
    text += "<details id=\"text-article-" + std::to_string(k) + "\"><summary>" + std::to_string(k) +
            ". " + Html(contents.titles[k - 1]) + " (" + Counted(pages[k - 1], "page", "pages") +
            ")</summary>\n";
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

// The page with the issue's text in it, the other pages and scripts, and
// the marker that says the folder is an export.
void WriteSite(OutputFolder& folder, const std::string& text) {
  std::string index = Replace(Asset("index.html"), "<script src=\"issue-data.js\">",
                              text + "<script src=\"issue-data.js\">");
  index = Replace(std::move(index), "aria-label=\"The magazine's screen\"",
                  "role=\"img\" aria-label=\"The magazine's screen; its text is below, in "
                  "&quot;The issue as text&quot;\" aria-describedby=\"text\"");
  folder.Write("index.html", index);
  for (const char* name :
       {"twister.html", "kormalinta.js", "kormalinta.css", "magview.js", "twister.js"})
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
  folder.Write("issue-data.js", PackIssue(issue, result));
  WriteSite(folder, IssueAsText(contents, walk, result));
  folder.Commit();
  return result;
}

}  // namespace magtool
