// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The web edition's files, built into the program at build time: the
// WebAssembly programs of the web build (magview.js, both programs) and the
// pages around them (host/web/page/). Empty when emcmake was not found when
// magtool was built.
#include <span>
#include <string>
#include <string_view>

namespace magtool {

struct WebAsset {
  std::string_view name;
  std::span<const std::string_view> pieces;

  std::string Text() const {
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
  }
};

extern const std::span<const WebAsset> kWebEdition;

// The file `name` of the web edition, or null.
inline const WebAsset* FindWebAsset(std::string_view name) {
  for (const WebAsset& asset : kWebEdition)
    if (asset.name == name) return &asset;
  return nullptr;
}

}  // namespace magtool
