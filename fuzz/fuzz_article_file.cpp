// SPDX-License-Identifier: GPL-3.0-or-later
// The article file: loaded, then every page and the frame drawn.
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "reader/article_file.h"
#include "reader/page_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BootWithFile("res2/a.txt", data, size);
  auto article = std::make_unique<reader::Article>();
  platform::RunUntilHalt([&] {
    reader::LoadArticle("a.txt", *article);
    if (article->lineCount > reader::MaxArticleLines) std::abort();
    int pages = (article->lineCount + reader::LinesPerPage - 1) / reader::LinesPerPage;
    if (article->pageCount != pages) std::abort();
    reader::DrawArticleFrame(*article);
    for (int page = 1; page <= pages; ++page) {
      reader::ShowPage(static_cast<std::uint8_t>(page), *article);
    }
  });
  return 0;
}
