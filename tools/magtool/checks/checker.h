// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checker behind CheckIssue: its findings, the reader steps it runs on a
// fresh PC, and one check per file kind, each in its check_KIND.cpp (font,
// index, music, picture, screen, article), run in the reader's order by
// check.cpp.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "reader/magazine_index.h"
#include "tools/magtool/base/common.h"
#include "tools/magtool/checks/check.h"

namespace magtool {

// A line or value quoted for a person: code page 437 shown as UTF-8.
std::string Quote(std::string_view bytes);

// Where the index names each thing: the line of each article slot, and of
// the intro and sound keywords (0: not there).
struct IndexLines {
  std::vector<int> article_line = std::vector<int>(reader::MaxArticles + 1, 0);  // by slot
  int intro_line = 0, sound_line = 0;
};

struct IndexWalk;

class Checker {
 public:
  Checker(const fs::path& dir, const CheckOptions& options)
      : dir_(dir), start_(dir), options_(options) {
    report_.directory = dir;
  }

  // In the reader's order: the start-up (font, index, music, picture), the
  // menu, then each article as the menu lists it.
  CheckReport Run();

 private:
  using Level = Finding::Level;

  void Add(Level level, std::string code, std::string file, int line, std::string message,
           int runtime_error = 0, std::string phase = {});
  void Warn(std::string code, std::string file, int line, std::string message) {
    Add(Level::kWarning, std::move(code), std::move(file), line, std::move(message));
  }
  void Fail(std::string code, std::string file, int line, std::string message) {
    Add(Level::kError, std::move(code), std::move(file), line, std::move(message));
  }

  // A fresh PC for each step, as a step that stops leaves its heap blocks.
  void Boot();

  // Runs one thing the reader does; a stop is reported with its number.
  bool Step(const std::string& file, const std::string& phase, const std::function<void()>& body);

  // "res2/NAME", for the findings.
  std::string Shown(std::string_view name) const;

  // Data file `name` opened as the reader opens it; notes (once) one that is
  // not a plain file, too large to check, or matches only without regard to
  // case.
  platform::ResolvedName DataFile(std::string_view name);
  // Its bytes when the reader would find it.
  std::optional<Bytes> RawFile(std::string_view name);

  // check_links.cpp: symbolic links that lead out of the data folder, and
  // the data folder itself a link out of the issue.
  void CheckLinks();

  // The lines of data file `name` as the reader's line reader gives them;
  // nullopt when it stops.
  std::optional<std::vector<std::string>> ReaderLinesOfFile(std::string_view name);

  // Line feeds without a carriage return, and text after an end-of-file byte.
  void CheckLineEnds(const Bytes& bytes, const std::string& file);

  // check_font.cpp
  void CheckFont();

  // check_index.cpp
  IndexLines CheckIndex();
  std::string NextIndexLine(IndexWalk& walk, int& line_no);
  std::string CheckKeywordValue(IndexWalk& walk, std::string_view keyword, int keyword_line,
                                int& seen);
  void CheckValue(const std::string& keyword, const std::string& value, int line, bool at_end);
  void CheckArticleList(IndexWalk& walk, int list_line, int& slot, IndexLines& where);
  void CheckArticleLine(const std::string& raw, const std::string& trimmed, int line);
  void CheckStrayLine(const std::string& line, int line_no);

  // check_music.cpp
  void CheckMusic();

  // check_picture.cpp
  void CheckPicture();
  int PixelsDecoded(const std::string& file, const std::string& name);
  void CheckPackedPicture(const std::string& file, const std::string& name);
  void CheckPictureBytes(const Bytes& pcx, const std::string& file);

  // check_screen.cpp
  void CheckScreen();

  // check_article.cpp
  void CheckArticle(int slot, int index_line);
  bool LoadsArticle(int slot, int index_line, const std::string& file, const std::string& phase);
  void CheckArticleHeader(const std::vector<std::string>& lines, const std::string& file);
  void CheckBodyLine(std::string line, int line_no, const std::string& file);
  bool CheckMarkers(const std::string& line, int line_no, const std::string& file);
  void CheckLineWidth(const std::string& line, int line_no, const std::string& file);

  fs::path dir_;
  // Opened once: the data files checked by name are read from this folder.
  platform::StartFolder start_;
  CheckOptions options_;
  CheckReport report_;
  std::set<std::string> noted_;  // data names already noted
  bool index_read_ = false;
};

}  // namespace magtool
