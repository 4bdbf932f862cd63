// SPDX-License-Identifier: GPL-3.0-or-later
// magtool export html DIR OUT
#include <memory>

#include "platform/printable_text.h"
#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/jobs/export_html.h"

namespace magtool {

namespace {

struct HtmlArguments {
  std::string in, out;
};

int ExportSite(const HtmlArguments& a) {
  ExportOptions options;
  options.progress = [](const std::string& s) { Note(s); };
  const ExportResult r = ExportHtml(a.in, a.out, options);
  for (const std::string& left : r.not_packed)
    Note("not in the site: res2/" + platform::PrintableText(left));
  for (const std::string& left : r.refused)
    Note("not in the site: res2/" + platform::PrintableText(left));
  Note(a.out + ": " + Count(r.articles, "article", "articles") + ", " +
       Count(r.pages, "page", "pages") + ", " + Count(r.data_files, "data file", "data files"));
  if (r.complete) return 0;
  Note("the site lacks files that magview reads: it would run otherwise");
  return 1;
}

}  // namespace

void AddExportCommand(Command& app, int& status) {
  Command exporter = app.Subcommand("export", "Publish an issue");
  exporter.RequireSubcommand();

  auto a = std::make_shared<HtmlArguments>();
  Command html = exporter.Subcommand(
      "html",
      "The issue as a web site: the reader itself in the browser, with the text of every page");
  html.Option("DIR", a->in, "The issue's folder").Required().ExistingDirectory();
  html.Option("OUT", a->out,
              "The site's folder (made, or replaced when it holds an earlier export)")
      .Required();
  html.Footer(
      "Open OUT/index.html in a browser (from disk or any web server): magview runs there on the "
      "issue's own files, with its music; OUT/twister.html runs twister.");
  html.Run([a, &status] { status = ExportSite(*a); });
  AddExportSiteCommand(exporter, status);
}

}  // namespace magtool
