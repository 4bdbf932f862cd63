// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/colour_answers.h"

#include <string>

namespace host::terminal {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return {};
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

}  // namespace

ColourMode ColourModeFromAnswers(std::string_view answers, ColourMode otherwise) {
  bool rgb = false;
  int colours = -1;
  // Each known capability: DCS 1 + r NAME = VALUE ST (both hex), several
  // separated by ';'.
  for (std::size_t at = answers.find("\x1bP1+r"); at != std::string_view::npos;
       at = answers.find("\x1bP1+r", at + 1)) {
    const std::size_t end = answers.find("\x1b\\", at);
    if (end == std::string_view::npos) break;
    std::string_view body = answers.substr(at + 5, end - at - 5);
    while (!body.empty()) {
      const std::size_t semicolon = body.find(';');
      const std::string_view item = body.substr(0, semicolon);
      const std::size_t eq = item.find('=');
      const std::string name = FromHex(item.substr(0, eq));
      const std::string value = eq == std::string_view::npos ? "" : FromHex(item.substr(eq + 1));
      if (name == "RGB") rgb = true;
      if (name == "colors" && !value.empty()) {
        colours = 0;
        for (char c : value) {
          if (c < '0' || c > '9' || colours > (1 << 24)) break;
          colours = colours * 10 + (c - '0');
        }
      }
      if (semicolon == std::string_view::npos) break;
      body.remove_prefix(semicolon + 1);
    }
  }
  if (rgb || colours >= (1 << 24)) return ColourMode::kTrueColour;
  if (colours >= 256 || answers.find("\x1b]4;255;rgb:") != std::string_view::npos) {
    return otherwise == ColourMode::kTrueColour ? otherwise : ColourMode::k256;
  }
  if (colours >= 0) return ColourMode::k16;
  return otherwise;
}

}  // namespace host::terminal
