// SPDX-License-Identifier: GPL-3.0-or-later
// Key scripts as the host options take them.
#include <cstdlib>
#include <string_view>

#include "host/core/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  host::KeyScriptResult result = host::ParseKeyScript(script);
  if (!result.error.empty() && !result.keys.empty()) std::abort();
  for (std::size_t i = 1; i < result.keys.size(); ++i) {
    if (result.keys[i].at_us < result.keys[i - 1].at_us) std::abort();
  }
  return 0;
}
