// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/jobs/issue_text.h"

#include <algorithm>

#include "host/core/key_script.h"
#include "host/headless/headless_host.h"
#include "host/native/snapshot_writer.h"
#include "host/native/wav_writer.h"
#include "music/resident_player.h"
#include "platform/pc.h"
#include "platform/run_error.h"
#include "platform/vga_state.h"
#include "reader/article_file.h"
#include "reader/magazine_index.h"
#include "reader/program_flow.h"
#include "tools/magtool/base/machine_session.h"

namespace magtool {

namespace {

// The headless host of `magview --snapshots`, keeping the text screen at
// every key the reader takes (before it acts on it), as the snapshots do.
class RecordingHost : public host::HeadlessHost {
 public:
  // The labels run parallel to the keys, one for each, empty where no screen is wanted. The walk
  // is held by reference and must outlive the host.
  RecordingHost(std::vector<host::ScriptedKey> keys, std::vector<std::string> labels,
                host::SnapshotWriter& snapshots, host::WavWriter& audio, WalkScreens& walk)
      : HeadlessHost(platform::ThePc(), std::move(keys), {}, snapshots, audio),
        labels_(std::move(labels)),
        walk_(walk) {}

  // The screen is copied before the base class handles the key, so a label names the screen the
  // key was read on, not the one it leads to. Keys past the end of the labels record nothing.
  void KeyTaken(const platform::KeyEntry& key) override {
    if (taken_ < labels_.size() && !labels_[taken_].empty()) {
      walk_.screens[labels_[taken_]] = Shown();
      if (labels_[taken_] == "menu") walk_.menu = platform::Vga();
    }
    ++taken_;
    HeadlessHost::KeyTaken(key);
  }

  // The picture's wait: the first of a second or more in mode 13h.
  void WaitUntil(std::uint64_t until_us) override {
    // An intro already recorded is kept, so later long waits in graphics mode do not replace it.
    if (!walk_.intro && platform::Vga().mode == platform::kModeGraphics &&
        until_us >= NowMicros() + 1000000)
      walk_.intro = platform::Vga();
    HeadlessHost::WaitUntil(until_us);
  }

  static ScreenImage Shown() {
    ScreenImage screen{};
    std::copy_n(platform::Vga().text.begin(), kScreenBytes, screen.begin());
    return screen;
  }

 private:
  std::vector<std::string> labels_;
  std::size_t taken_ = 0;
  WalkScreens& walk_;
};

// The report may be empty; the detail then stands alone, without a leading blank.
std::string ReaderLine(const platform::ProgramHalt& halt) {
  return halt.report.empty() ? halt.detail : halt.report + " " + halt.detail;
}

}  // namespace

std::string ScreenText(const ScreenImage& screen) {
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) {
    std::string bytes;
    // Each cell is two bytes, the character first, so only even offsets are read: row 1, column 0
    // is at byte 160.
    for (int col = 0; col < 80; ++col) bytes += static_cast<char>(screen[2 * (row * 80 + col)]);
    std::string text = Cp437ToUtf8(bytes);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Blank rows between others stay as empty lines, so a line's position is still its screen row;
    // IssueTextOf relies on this.
    rows.push_back(text);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// The key under which WalkThrough stores a page's screen and IssueTextOf looks it up again, both
// counting from 1.
std::string PageLabel(int article, int page) {
  return "article " + std::to_string(article) + " page " + std::to_string(page);
}

// The index must be read before the articles, as it supplies their count and file names. Each
// article is loaded under its own guard, so one that stops the reader does not keep the rest from
// being read.
IssueContents ReadContents(const fs::path& issue) {
  IssueContents contents;
  BootSession(issue);
  auto halt = RunGuarded([&] {
    reader::ResetMagazineIndex();
    reader::ReadIndex(reader::IndexFileName);
  });
  if (halt)
    throw ReaderStopped("magview stops on this issue (" + ReaderLine(*halt) +
                            "): run magtool check " + issue.string(),
                        ReaderLine(*halt));
  contents.count = reader::MagazineIndex.articleCount;
  // The reader's articles count from 1, the vectors from 0: article k is at k - 1. Each round adds
  // one entry to all four vectors to keep them in step.
  for (int k = 1; k <= contents.count; ++k) {
    const reader::ArticleEntry& entry = reader::MagazineIndex.articles[k];
    static reader::Article article;
    int pages = 0;
    auto stop = RunGuarded([&] {
      reader::LoadArticle(entry.fileName.view(), article);
      // At least one page for an article that loads, so that 0 pages can only mean the reader
      // stopped on it.
      pages = std::max<int>(1, article.pageCount);
    });
    contents.pages.push_back(stop ? 0 : pages);
    contents.files.emplace_back(entry.fileName.view());
    const std::string line = stop ? ReaderLine(*stop) : std::string();
    // Without the "looked in" part, find gives npos and substr keeps the whole line.
    contents.stops.push_back(line.substr(0, line.find(" (looked in ")));
    std::string title = Cp437ToUtf8(entry.menuTitle.view());
    const auto first = title.find_first_not_of(' '), last = title.find_last_not_of(' ');
    title = first == std::string::npos ? std::string() : title.substr(first, last - first + 1);
    contents.titles.push_back(title.empty() ? Cp437ToUtf8(entry.fileName.view()) : title);
  }
  return contents;
}

// One walk through the whole issue: the menu, every page of every article,
// and out; the screen at each key read is recorded. An article the reader
// stops on is not entered. (After an article the menu starts again at its
// first entry.)
WalkScreens WalkThrough(const fs::path& issue, const IssueContents& contents) {
  // Tokens and labels are filled in pairs, since the recorder matches them by position; a key
  // without its label would shift the label of every later screen.
  const int count = contents.count;
  std::vector<std::string> tokens, labels;
  bool menu = false;  // its screen recorded
  for (int k = 1; k <= count; ++k) {
    if (contents.pages[k - 1] == 0) continue;
    // The menu starts at its first entry, so article k takes k - 1 steps down: two for article 3,
    // also when article 2 is not entered.
    for (int d = 1; d < k; ++d) tokens.push_back("down"), labels.emplace_back();
    tokens.push_back("enter"), labels.push_back(menu ? "" : "menu");
    menu = true;
    for (int p = 1; p <= contents.pages[k - 1]; ++p) {
      // With two pages the keys after "enter" are "down", labelled page 1, and "esc", labelled
      // page 2: each is read while its page is still showing.
      tokens.push_back(p < contents.pages[k - 1] ? "down" : "esc");
      labels.push_back(PageLabel(k, p));
    }
  }
  // Leaves the menu. When no article could be entered, this is the key at which the menu is
  // recorded.
  tokens.push_back("esc"), labels.push_back(menu ? "" : "menu");
  std::string script;
  for (const std::string& t : tokens) script += t + " ";
  host::KeyScriptResult keys = host::ParseKeyScript(script);

  WalkScreens walk;
  host::SnapshotWriter no_snapshots(platform::ThePc());
  host::WavWriter no_audio;
  RecordingHost recorder(std::move(keys.keys), labels, no_snapshots, no_audio, walk);
  BootSession(issue, {}, &recorder);
  recorder.AfterBoot();
  auto halt = RunGuarded([] { reader::RunMagazine(); });
  // Comes before the halt is looked at, so that the music is stopped on the throwing path too.
  music::PlayerStop();
  if (halt)
    throw ReaderStopped("magview stopped while showing the issue (" + ReaderLine(*halt) + ")",
                        ReaderLine(*halt));
  walk.closing = RecordingHost::Shown();
  return walk;
}

}  // namespace magtool
