// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/article_file.h"

#include "platform/text_file.h"
#include "reader/data_directory.h"

namespace reader {

void LoadArticle(std::string_view name, Article& article) {
  platform::TextFile file = platform::TextFile::Open(DataFilePath(name));
  file.ReadLine(article.author);
  file.ReadLine(article.title);

  // The end is tested before each body line, so a line end after the last
  // line adds no empty line.
  article.lineCount = 0;
  TextLine dropped;
  while (!file.Eof()) {
    if (article.lineCount < MaxArticleLines) {
      ++article.lineCount;
      file.ReadLine(article.lines[article.lineCount]);
    } else {
      file.ReadLine(dropped);  // no room in the record
    }
  }
  file.Close();

  article.pageCount = static_cast<std::uint16_t>(article.lineCount / LinesPerPage +
                                                 (article.lineCount % LinesPerPage != 0 ? 1 : 0));
}

}  // namespace reader
