// magtool export html DIR OUT [--music-seconds N] [--exe MAGVIEW]
#include <memory>

#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/export_html.h"

namespace magtool {

namespace {

struct HtmlArguments {
  std::string in, out, exe;
  double music_seconds = 120;
};

int ExportSite(const HtmlArguments& a) {
  ExportOptions options;
  options.executable = a.exe;
  options.music_seconds = a.music_seconds;
  options.progress = [](const std::string& s) { Note(s); };
  const ExportResult r = ExportHtml(a.in, a.out, options);
  Note(a.out + ": " + Count(r.articles, "article", "articles") + ", " +
       Count(r.pages, "page", "pages") + ", " + Count(r.screens, "screen", "screens") +
       (r.music ? ", music" : ", no music"));
  return 0;
}

}  // namespace

void AddExportCommand(CLI::App& app, int& status) {
  auto* exporter = app.add_subcommand("export", "Publish an issue");
  exporter->require_subcommand(1);

  auto a = std::make_shared<HtmlArguments>();
  auto* html = exporter->add_subcommand("html", "The whole issue as a static web site");
  html->add_option("DIR", a->in, "The issue's folder")->required()->check(CLI::ExistingDirectory);
  html->add_option("OUT", a->out,
                   "The site's folder (made, or replaced when it holds an earlier export)")
      ->required();
  html->add_option("--music-seconds", a->music_seconds,
                   "Seconds of music to render (0: none; default 120)")
      ->check(CLI::Range(0.0, 3600.0));
  html->add_option("--exe", a->exe, "A packed magview to take the intro picture from")
      ->check(CLI::ExistingFile);
  html->footer(
      "Open OUT/index.html in a browser: arrows, Enter and Esc as in the reader, or the mouse.");
  html->callback([a, &status] { status = ExportSite(*a); });
}

}  // namespace magtool
