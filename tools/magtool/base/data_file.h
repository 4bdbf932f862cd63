// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data file of an issue as the reader opens it (platform/dos_file.h: the
// same names, links held below the data folder, plain files only), read
// with a limit so that no file makes a tool wait or run out of memory.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dos_file.h"
#include "tools/magtool/base/common.h"

namespace magtool {

// Data files the checks read whole: far beyond any the reader uses.
inline constexpr std::uint64_t kMaxCheckedBytes = 64u << 20;

// The bytes of a file `resolved` opened, when it holds at most `limit`.
std::optional<Bytes> ReadResolved(const platform::ResolvedName& resolved, std::uint64_t limit);

}  // namespace magtool
