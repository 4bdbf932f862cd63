#include "tools/magtool/screen.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "host/render/png_writer.h"
#include "platform/cp437.h"
#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "reader/contents_menu.h"
#include "tools/magtool/machine_session.h"
#include "vga/font_loader.h"

namespace magtool {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr char32_t kNulStandIn = U'\u2400';  // SYMBOL FOR NULL

// SGR colour numbers 0..7 (black red green yellow blue magenta cyan white)
// and the VGA's (black blue green cyan red magenta brown grey).
constexpr int kAnsiToVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

ScreenImage BlankScreen(std::uint8_t attribute) {
  ScreenImage s;
  for (int i = 0; i < kScreenBytes; i += 2) {
    s[i] = ' ';
    s[i + 1] = attribute;
  }
  return s;
}

ScreenImage ImportAnsi(std::string_view ans, const std::string& name, Diagnostics& diagnostics) {
  ScreenImage s = BlankScreen();
  int row = 0, col = 0, saved_row = 0, saved_col = 0;
  bool pending_wrap = false;  // a character in column 80 leaves the cursor there
  int fg = 7, bg = 0;
  bool bold = false, blink = false, reverse = false;
  bool warned_bright = false, warned_rows = false;
  int line = 1;
  auto attribute = [&] {
    int f = fg | (bold ? 8 : 0), b = bg;
    if (reverse) std::swap(f, b), f &= 7;
    return static_cast<std::uint8_t>((blink ? 0x80 : 0) | (b & 7) << 4 | (f & 15));
  };
  auto clear_cells = [&](int from, int to) {  // cell indices, to exclusive
    for (int i = from; i < to; ++i) {
      s[2 * i] = ' ';
      s[2 * i + 1] = attribute();
    }
  };

  for (std::size_t i = 0; i < ans.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(ans[i]);
    if (b == 0x1A) break;  // end of the text; a SAUCE record may follow
    if (b == '\r') {
      col = 0;
      pending_wrap = false;
      continue;
    }
    if (b == '\n') {
      ++row;
      ++line;
      col = 0;
      pending_wrap = false;
      continue;
    }
    if (b == 0x1B && i + 1 < ans.size() && ans[i + 1] == '[') {
      std::size_t k = i + 2;
      std::string params;
      while (k < ans.size() && ((ans[k] >= '0' && ans[k] <= '9') || ans[k] == ';' ||
                                ans[k] == '?' || ans[k] == '=')) {
        params += ans[k++];
      }
      if (k >= ans.size()) break;
      const char command = ans[k];
      i = k;
      std::vector<int> n;
      {
        std::size_t p = 0;
        const std::string digits = params[0] == '?' || params[0] == '=' ? params.substr(1) : params;
        while (p <= digits.size()) {
          const std::size_t semi = digits.find(';', p);
          const std::string part =
              digits.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
          // Digits only, saturated: "99999999999" or a stray '?' is no number to throw on.
          int value = part.empty() ? -1 : 0;
          for (char c : part) {
            if (c >= '0' && c <= '9') value = std::min(value * 10 + (c - '0'), 9999);
          }
          n.push_back(value);
          if (semi == std::string::npos) break;
          p = semi + 1;
        }
      }
      auto arg = [&](std::size_t index, int fallback) {
        return index < n.size() && n[index] >= 0 ? n[index] : fallback;
      };
      pending_wrap = false;
      switch (command) {
        case 'm':
          for (std::size_t a = 0; a < n.size(); ++a) {
            const int v = n[a] < 0 ? 0 : n[a];
            if (v == 0)
              fg = 7, bg = 0, bold = blink = reverse = false;
            else if (v == 1)
              bold = true;
            else if (v == 22 || v == 21)
              bold = false;
            else if (v == 5 || v == 6)
              blink = true;
            else if (v == 25)
              blink = false;
            else if (v == 7)
              reverse = true;
            else if (v == 27)
              reverse = false;
            else if (v >= 30 && v <= 37)
              fg = kAnsiToVga[v - 30];
            else if (v == 39)
              fg = 7;
            else if (v >= 40 && v <= 47)
              bg = kAnsiToVga[v - 40];
            else if (v == 49)
              bg = 0;
            else if (v >= 90 && v <= 97)
              fg = kAnsiToVga[v - 90], bold = true;
            else if (v >= 100 && v <= 107) {
              bg = kAnsiToVga[v - 100];
              if (!warned_bright) {
                diagnostics.Warning(name, line, 0,
                                    "bright backgrounds show as the normal ones: the text mode "
                                    "has 8 background colours");
                warned_bright = true;
              }
            }
          }
          break;
        case 'A':
          row = std::max(0, row - arg(0, 1));
          break;
        case 'B':
          row += arg(0, 1);
          break;
        case 'C':
          col = std::min(kColumns - 1, col + arg(0, 1));
          break;
        case 'D':
          col = std::max(0, col - arg(0, 1));
          break;
        case 'H':
        case 'f':
          row = std::max(1, arg(0, 1)) - 1;
          col = std::clamp(arg(1, 1), 1, kColumns) - 1;
          break;
        case 's':
          saved_row = row, saved_col = col;
          break;
        case 'u':
          row = saved_row, col = saved_col;
          break;
        case 'J': {
          const int mode = arg(0, 0);
          const int here = std::min(row, kRows) * kColumns + col;
          if (mode == 2)
            clear_cells(0, kColumns * kRows), row = col = 0;
          else if (mode == 1)
            clear_cells(0, std::min(here + 1, kColumns * kRows));
          else if (here < kColumns * kRows)
            clear_cells(here, kColumns * kRows);
          break;
        }
        case 'K':
          if (row < kRows) {
            const int mode = arg(0, 0);
            const int start = row * kColumns;
            if (mode == 2)
              clear_cells(start, start + kColumns);
            else if (mode == 1)
              clear_cells(start, start + col + 1);
            else
              clear_cells(start + col, start + kColumns);
          }
          break;
        case 'h':
        case 'l':
          break;  // modes (line wrap, cursor): nothing to keep in an image
        default:
          diagnostics.Warning(name, line, 0,
                              std::string("escape sequence ESC[") + params + command +
                                  " is not understood and is ignored");
      }
      continue;
    }
    if (b == '\t') {
      col = std::min(kColumns - 1, (col / 8 + 1) * 8);
      continue;
    }
    if (pending_wrap) {
      ++row;
      col = 0;
      pending_wrap = false;
    }
    if (row >= kRows) {
      if (!warned_rows) {
        diagnostics.Error(name, line, 0,
                          "the picture goes on below row 25, which a screen does not have");
        warned_rows = true;
      }
      continue;
    }
    s[2 * (row * kColumns + col)] = b;
    s[2 * (row * kColumns + col) + 1] = attribute();
    if (col == kColumns - 1)
      pending_wrap = true;
    else
      ++col;
  }
  return s;
}

std::string ExportAnsi(const ScreenImage& screen, Diagnostics& diagnostics) {
  std::string out = "\x1b[0m";
  int current = 0x07;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      std::uint8_t ch = screen[2 * (row * kColumns + col)];
      const std::uint8_t attr = screen[2 * (row * kColumns + col) + 1];
      if (ch == '\r' || ch == '\n' || ch == 0x1A || ch == 0x1B || ch == '\t') {
        diagnostics.Warning("screen", row + 1, col + 1,
                            "byte " + Hex2(ch) +
                                "h cannot be written in an ANSI file: a blank "
                                "stands in for it");
        ch = ' ';
      }
      if (attr != current) {
        out += "\x1b[0;";
        if (attr & 0x80) out += "5;";
        if (attr & 0x08) out += "1;";
        out += "3" + std::to_string(kVgaToAnsi[attr & 7]) + ";4" +
               std::to_string(kVgaToAnsi[(attr >> 4) & 7]) + "m";
        current = attr;
      }
      out += static_cast<char>(ch);
    }
    if (row + 1 < kRows) out += "\r\n";
  }
  out += "\x1b[0m";
  return out;
}

ScreenImage ImportText(std::string_view text, std::string_view colours,
                       const std::string& text_name, const std::string& colour_name,
                       Diagnostics& diagnostics) {
  ScreenImage s = BlankScreen();
  const std::vector<std::string> rows = SourceLines(text);
  if (rows.size() > kRows) {
    diagnostics.Error(
        text_name, kRows + 1, 0,
        std::to_string(rows.size()) + " lines; a screen has " + std::to_string(kRows));
  }
  for (std::size_t r = 0; r < rows.size() && r < kRows; ++r) {
    std::u32string line;
    std::size_t bad = 0;
    if (!DecodeUtf8(rows[r], line, &bad)) {
      diagnostics.Error(text_name, static_cast<int>(r) + 1, 0, "not valid UTF-8");
      continue;
    }
    if (line.size() > kColumns) {
      diagnostics.Error(
          text_name, static_cast<int>(r) + 1, kColumns + 1,
          std::to_string(line.size()) + " characters; a row holds " + std::to_string(kColumns));
    }
    for (std::size_t c = 0; c < line.size() && c < kColumns; ++c) {
      const int byte = line[c] == kNulStandIn ? 0 : platform::UnicodeToCp437(line[c]);
      if (byte < 0) {
        diagnostics.Error(
            text_name, static_cast<int>(r) + 1, static_cast<int>(c) + 1,
            "'" + Utf8(line[c]) + "' (" + CodePointName(line[c]) + ") is not in code page 437");
        continue;
      }
      s[2 * (r * kColumns + c)] = static_cast<std::uint8_t>(byte);
    }
  }
  const std::vector<std::string> layer = SourceLines(colours);
  if (layer.size() > kRows) {
    diagnostics.Error(
        colour_name, kRows + 1, 0,
        std::to_string(layer.size()) + " lines; a screen has " + std::to_string(kRows));
  }
  for (std::size_t r = 0; r < layer.size() && r < kRows; ++r) {
    const std::string& line = layer[r];
    if (line.size() > 2 * kColumns || line.size() % 2 != 0) {
      diagnostics.Error(colour_name, static_cast<int>(r) + 1, 0,
                        std::to_string(line.size()) +
                            " digits; a row holds 80 attributes of two hex digits each");
    }
    for (std::size_t c = 0; c + 1 < line.size() && c / 2 < kColumns; c += 2) {
      const int hi = HexDigitValue(line[c]), lo = HexDigitValue(line[c + 1]);
      if (hi < 0 || lo < 0) {
        diagnostics.Error(colour_name, static_cast<int>(r) + 1, static_cast<int>(c) + 1,
                          "\"" + line.substr(c, 2) + "\" is not an attribute (two hex digits)");
        continue;
      }
      s[2 * (r * kColumns + c / 2) + 1] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
  }
  return s;
}

ScreenText ExportText(const ScreenImage& screen) {
  ScreenText out;
  for (int row = 0; row < kRows; ++row) {
    std::string text, colours;
    for (int col = 0; col < kColumns; ++col) {
      const std::uint8_t ch = screen[2 * (row * kColumns + col)];
      AppendUtf8(text, ch == 0 ? kNulStandIn : platform::Cp437ToUnicode(ch));
      colours += Hex2(screen[2 * (row * kColumns + col) + 1]);
    }
    out.text += text + "\n";
    out.colours += colours + "\n";
  }
  return out;
}

host::render::Image RenderScreenFile(const Bytes& image, const Bytes& font) {
  Sandbox sandbox;
  sandbox.Put("SCREEN.BIN", image);
  if (!font.empty()) sandbox.Put("FONT.FNT", font);
  sandbox.Boot();
  auto halt = RunGuarded([&] {
    platform::BiosSetVideoMode(platform::kModeText);
    vga::ResetFontBuffer();
    if (!font.empty()) vga::LoadFont(".\\res2\\FONT.FNT", 16);
    reader::LoadScreenImage("SCREEN.BIN");
  });
  if (halt) throw Error(halt->report + " (" + halt->detail + ")");
  host::render::Image picture;
  host::render::DacTable dac;
  host::render::RenderFrame(platform::Vga(), dac, host::render::RenderOptions{}, picture);
  return picture;
}

void WritePicture(const fs::path& path, const host::render::Image& image,
                  const std::vector<fs::path>& inputs) {
  for (const fs::path& input : inputs) {
    if (SameFile(path, input))
      throw Error(path.string() + ": is also an input; choose another output");
  }
  std::random_device random;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const fs::path temp = dir / ("." + path.filename().string() + ".tmp-" + std::to_string(random()));
  std::string error;
  if (!host::render::WritePng(temp, image, &error)) throw Error(path.string() + ": " + error);
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw Error(path.string() + ": cannot be written");
  }
}

}  // namespace magtool
