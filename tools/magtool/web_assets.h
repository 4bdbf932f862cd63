#pragma once
// The web site's own files, built into the program from web/.
#include <string_view>

namespace magtool {

extern const std::string_view kViewerJs;
extern const std::string_view kStyleCss;

}  // namespace magtool
