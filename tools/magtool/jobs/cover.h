// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An issue's cover for the shelf: the intro picture as the reader shows it,
// or the contents screen for an issue whose picture never showed (or showed
// black), drawn by the reader's own renderer (host/render) and taken down
// to 160x100 by keeping every other (picture) or every fourth (8-dot text)
// pixel, so its colours stay the DAC's own: a palette PNG of a few KB.
#include <optional>

#include "platform/vga_state.h"
#include "tools/magtool/base/common.h"
#include "tools/magtool/jobs/issue_text.h"

namespace magtool {

inline constexpr int kCoverWidth = 160, kCoverHeight = 100;

// The PNG, or nothing when the walk saw neither screen.
std::optional<Bytes> CoverPng(const WalkScreens& walk);

}  // namespace magtool
