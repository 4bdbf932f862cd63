// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A music module played by the project's player, as the reader plays it,
// into a WAV file (16-bit mono at the chip's rate).
#include <functional>

#include "tools/magtool/base/common.h"

namespace magtool {

struct MusicRenderOptions {
  double seconds = 60;
  bool fade_out = false;  // the reader's fade, ending in silence at the end
  // Called now and then with the seconds rendered so far.
  std::function<void(double)> progress;
};

struct MusicRenderResult {
  bool loaded = false;  // the reader's LoadModule took the module
  std::uint64_t samples = 0;
  bool silent = true;  // every sample 0
};

// Loads `module` with reader::LoadModule (in a sandbox), starts it and writes
// `seconds` of what the player plays to `out` (atomically). When the module
// does not load, nothing is written.
MusicRenderResult RenderMusic(const Bytes& module, const fs::path& out,
                              const MusicRenderOptions& options,
                              const std::vector<fs::path>& inputs = {});

}  // namespace magtool
