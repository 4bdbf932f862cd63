// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The place in the source that called an operation, taken as a default
// argument (the run-time error report names it). Our own type rather than
// std::source_location, which clang 14 with libstdc++ 12 does not provide.
namespace platform {

struct CallSite {
  const char* file = "";
  unsigned line = 0;

  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return CallSite{file, line};
  }
};

}  // namespace platform
