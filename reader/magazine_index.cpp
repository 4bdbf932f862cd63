// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/magazine_index.h"

#include "platform/text_file.h"
#include "reader/data_directory.h"
#include "reader/magazine_files.h"

namespace reader {

MagazineIndexRecord MagazineIndex;

namespace {

using IndexLine = TextLine;

// Title, one separating character, "<", file name. With p the position of the
// first "<", the title is everything before it but the separator, the file
// name everything after it; with no "<" the whole line is the file name.
void SplitArticleLine(const IndexLine& line, ArticleEntry& entry) {
  const std::string_view text = line.view();
  const std::size_t p = text.find('<');
  if (p == std::string_view::npos) {
    entry.menuTitle.clear();
    entry.fileName = text;
    return;
  }
  entry.menuTitle = p >= 1 ? text.substr(0, p - 1) : std::string_view();
  entry.fileName = text.substr(p + 1);
}

}  // namespace

void ResetMagazineIndex() {
  MagazineIndex = MagazineIndexRecord{};
}

void ReadIndex(std::string_view name) {
  platform::TextFile file = platform::TextFile::Open(DataFilePath(name));
  std::uint8_t slot = 0;  // never reset: a second list goes on numbering
  bool listRead = false;
  IndexLine line;

  while (!file.Eof()) {
    file.ReadLine(line);
    if (!line.empty() && line[0] == '#') continue;

    // The same current line is tested against each keyword in turn, so a
    // value line is itself tested for the keywords that follow.
    if (line == IntroPictureKeyword) {
      file.ReadLine(line);
      MagazineIndex.introPicture = line;
    }
    if (line == MusicModuleKeyword) {
      file.ReadLine(line);
      MagazineIndex.musicModule = line;
    }
    if (line == ArticleListStart) {
      listRead = true;
      do {
        // Past the twelfth slot the number stays put and the lines are dropped.
        if (slot <= MaxArticles) ++slot;
        // The end of the file ends the list as its end line does.
        if (file.Eof()) break;
        file.ReadLine(line);
        if (!line.empty()) {
          TrimBlanks(line);
          if (line != ArticleListEnd && slot <= MaxArticles) {
            SplitArticleLine(line, MagazineIndex.articles[slot]);
          }
        }
      } while (line != ArticleListEnd);
    }
  }

  // The end line (or the end of the file) has taken the last slot number.
  MagazineIndex.articleCount = listRead ? static_cast<std::uint8_t>(slot - 1) : 0;
  file.Close();
}

void TrimBlanks(TextLine& text) {
  while (!text.empty() && text[0] == ' ') text.erase_byte(0);
  while (!text.empty() && text[text.size() - 1] == ' ') text.erase_byte(text.size() - 1);
  std::size_t position = 0;
  while (position + 1 < text.size()) {
    if (text[position] == ' ' && text[position + 1] == ' ') {
      text.erase_byte(position);
    } else {
      ++position;
    }
  }
}

}  // namespace reader
