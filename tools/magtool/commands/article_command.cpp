// SPDX-License-Identifier: GPL-3.0-or-later
// magtool article encode SOURCE -o ARTICLE / article decode ARTICLE -o SOURCE
#include <memory>

#include "tools/magtool/base/machine_session.h"
#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/formats/article.h"

namespace magtool {

namespace {

struct ArticleArguments {
  std::string in, out;
};

int Encode(const ArticleArguments& a) {
  Diagnostics d;
  const EncodedArticle article = EncodeArticle(ReadTextFile(a.in), a.in, d);
  d.Print();
  if (article.bytes.empty()) return 1;
  Emit(a.out, article.bytes, {a.in});
  Note(a.out + ": " + Count(article.body_lines, "line", "lines") + ", " +
       Count(article.pages, "page", "pages"));
  return 0;
}

int Decode(const ArticleArguments& a) {
  Diagnostics d;
  const std::string source = DecodeArticle(ReaderLines(ReadFile(a.in)), a.in, d);
  d.Print();
  Emit(a.out, source, {a.in});
  return 0;
}

}  // namespace

void AddArticleCommand(Command& app, int& status) {
  Command article = app.Subcommand("article", "Article files <-> UTF-8 sources with colour tags");
  article.RequireSubcommand();
  article.Footer(
      "Source: line 1 the author, line 2 the title (each at most 20 characters), then one line "
      "per\n"
      "screen row. Tags: {fg:X} text colour 0-F, {bg:X} background 0-7, {byte:HH} a raw byte,\n"
      "{{ a brace, {page} alone on a line for a new page (23 rows). Colours hold across pages.");

  auto e = std::make_shared<ArticleArguments>();
  Command encode = article.Subcommand("encode", "UTF-8 source -> code page 437 article file");
  encode.Option("SOURCE", e->in, "The UTF-8 source").Required().ExistingFile();
  encode.Option("-o,--output", e->out, "The article file (- for standard output)").Required();
  encode.Run([e, &status] { status = Encode(*e); });

  auto d = std::make_shared<ArticleArguments>();
  Command decode = article.Subcommand("decode", "Code page 437 article file -> UTF-8 source");
  decode.Option("ARTICLE", d->in, "The article file").Required().ExistingFile();
  decode.Option("-o,--output", d->out, "The UTF-8 source (- for standard output)").Required();
  decode.Run([d, &status] { status = Decode(*d); });
}

}  // namespace magtool
