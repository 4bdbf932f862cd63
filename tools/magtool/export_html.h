#pragma once
// magtool export html: the whole issue as a static web site that opens from
// disk in any browser. The reader itself is run over the issue (on the
// headless host, as `magview --snapshots` runs it) and every screen it shows
// is recorded: the menu with each entry highlighted, every page of every
// article, the closing screen, the intro picture. The site draws those
// screens from their bytes, the issue's font and the VGA's colours in a
// canvas, pixel for pixel as the --png pictures, and carries their text for
// search and screen readers; arrows, Enter and Esc work as in the reader,
// and the mouse too. The music is a WAV file rendered by the player.
#include <functional>
#include <string>

#include "tools/magtool/common.h"

namespace magtool {

struct ExportOptions {
  fs::path executable;         // a packed magview to take the intro from; empty: none
  double music_seconds = 120;  // how much of the music to render (0: none)
  std::function<void(const std::string&)> progress;
};

struct ExportResult {
  int screens = 0, articles = 0, pages = 0;
  bool music = false;
};

// Writes the site into `out` (made, or replaced when it holds an earlier
// export); refuses an issue that magview stops on. Boots the PC.
ExportResult ExportHtml(const fs::path& issue, const fs::path& out, const ExportOptions& options);

}  // namespace magtool
