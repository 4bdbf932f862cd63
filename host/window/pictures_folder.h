// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a screenshot goes: the user's pictures folder as the desktop names
// it (xdg-user-dir PICTURES), else ~/Pictures, else the current folder.
#include <filesystem>
#include <string>

namespace host::window {

std::filesystem::path PicturesFolder();

// A file name in `folder` not yet taken: PROGRAM-YYYYMMDD-HHMMSS.png, with
// -2, -3... before the extension when that exists.
std::filesystem::path NewScreenshotPath(const std::filesystem::path& folder,
                                        const std::string& program);

}  // namespace host::window
