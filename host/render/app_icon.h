// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programs' icon, drawn at any size: a text screen in the magazine's
// colours (a title bar, lines of text, one highlighted, a status row) in a
// dark frame. The window shows it; the installed PNGs are made from it.
#include <string>

#include "host/render/picture.h"

namespace host::render {

// A `size` x `size` picture (size at least 16).
Image DrawAppIcon(int size);

// The same icon as an SVG document.
std::string AppIconSvg();

}  // namespace host::render
