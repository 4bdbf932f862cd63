// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/formats/screen.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "host/native/png_writer.h"
#include "platform/cp437.h"
#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "reader/contents_menu.h"
#include "tools/magtool/base/machine_session.h"
#include "vga/font_loader.h"

namespace magtool {

namespace {

// Converts 80x25 text screens, stored as pairs of character and attribute bytes, to and from ANSI
// files and UTF-8 text with a layer of hex colours, and renders them as pictures. ImportAnsi runs
// the AnsiImport terminal over its input, and ExportAnsi writes sequences which that terminal
// understands. ImportText and ExportText handle the two layers separately. The importers report
// problems to Diagnostics and carry on with what they can use, whereas RenderScreenFile and
// WritePicture throw Error.
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr char32_t kNulStandIn = U'\u2400';  // SYMBOL FOR NULL

// SGR colour numbers 0..7 (black red green yellow blue magenta cyan white)
// and the VGA's (black blue green cyan red magenta brown grey).
constexpr int kAnsiToVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// The same table as kAnsiToVga, because the two orders differ by swapping bits 0 and 2, and doing
// that twice restores the number: ANSI 1 (red) is VGA 4, and VGA 4 is ANSI 1.
constexpr int kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Accepts both letter cases; -1 tells the caller that the character is no hex digit.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Even offsets hold characters and odd ones attributes, the layout that the rest of the code
// indexes as 2 * (row * 80 + column).
ScreenImage BlankScreen(std::uint8_t attribute) {
  ScreenImage s;
  for (int i = 0; i < kScreenBytes; i += 2) {
    s[i] = ' ';
    s[i + 1] = attribute;
  }
  return s;
}

namespace {

// The numbers of an escape sequence's parameters ("1;33" to 1, 33), without
// a leading '?' or '='; an empty one is -1. Digits only, saturated:
// "99999999999" or a stray '?' is no number to throw on.
std::vector<int> EscapeNumbers(const std::string& params) {
  std::vector<int> n;
  std::size_t p = 0;
  // For an empty string params[0] is the terminating NUL, so the test needs no check of the
  // length.
  const std::string digits = params[0] == '?' || params[0] == '=' ? params.substr(1) : params;
  // The `<=` lets an empty part at the end count: "" gives {-1}, "1;" gives {1, -1} and "1;;33"
  // gives {1, -1, 33}.
  while (p <= digits.size()) {
    const std::size_t semi = digits.find(';', p);
    const std::string part =
        digits.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
    int value = part.empty() ? -1 : 0;
    for (char c : part) {
      // Capping after each digit keeps the product at 99999 or less, so a long row of digits
      // cannot overflow.
      if (c >= '0' && c <= '9') value = std::min(value * 10 + (c - '0'), 9999);
    }
    n.push_back(value);
    if (semi == std::string::npos) break;
    p = semi + 1;
  }
  return n;
}

// An ANSI file drawn onto a text screen, as a terminal of 80 columns would:
// the cursor, the colours and the escape sequences that move, colour or
// clear.
class AnsiImport {
 public:
  AnsiImport(const std::string& name, Diagnostics& diagnostics)
      : name_(name), diagnostics_(diagnostics) {}

  // Makes one pass from the top-left cell. The cursor and colours are not reset at the start, so
  // an object serves for one run.
  ScreenImage Run(std::string_view ans) {
    for (std::size_t i = 0; i < ans.size(); ++i) {
      const auto b = static_cast<std::uint8_t>(ans[i]);
      if (b == 0x1A) break;  // end of the text; a SAUCE record may follow
      if (b == '\r') {
        // Dropping the pending wrap matters for full rows: after 80 characters the cursor still
        // stands in that row, and CR LF then moves down one row, not two. ExportAnsi ends its rows
        // this way.
        col_ = 0;
        pending_wrap_ = false;
      } else if (b == '\n') {
        // A line feed also returns to the first column, so files with bare LF line ends import as
        // well. `row_` is the cursor, `line_` the line of the file for messages.
        ++row_;
        ++line_;
        col_ = 0;
        pending_wrap_ = false;
      } else if (b == 0x1B && i + 1 < ans.size() && ans[i + 1] == '[') {
        if (!Escape(ans, i)) break;
      } else if (b == '\t') {
        // Moves to the next multiple of 8 without writing cells: column 3 goes to 8, and 72 goes
        // to 79 because 80 is off the screen.
        col_ = std::min(kColumns - 1, (col_ / 8 + 1) * 8);
      } else {
        Put(b);
      }
    }
    return s_;
  }

 private:
  // Packs the state into a VGA attribute: blink in bit 7, background in bits 4 to 6, foreground
  // with bold in bits 0 to 3. ESC[1;5;33;44m gives foreground 6 + 8 and background 1, so 9Eh.
  // Reverse swaps the two colours, and bold is lost because the background has three bits: bold
  // white on blue becomes 71h.
  std::uint8_t Attribute() const {
    int f = fg_ | (bold_ ? 8 : 0), b = bg_;
    if (reverse_) std::swap(f, b), f &= 7;
    return static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | (b & 7) << 4 | (f & 15));
  }

  // Cleared cells take the current colours, so ESC[44m followed by ESC[2J leaves a blue screen.
  void ClearCells(int from, int to) {  // cell indices, to exclusive
    for (int i = from; i < to; ++i) {
      s_[2 * i] = ' ';
      s_[2 * i + 1] = Attribute();
    }
  }

  // The escape sequence ESC [ at ans[i], with i left on its last byte;
  // false when the text ends inside it.
  bool Escape(std::string_view ans, std::size_t& i) {
    std::size_t k = i + 2;
    std::string params;
    while (k < ans.size() &&
           ((ans[k] >= '0' && ans[k] <= '9') || ans[k] == ';' || ans[k] == '?' || ans[k] == '=')) {
      params += ans[k++];
    }
    if (k >= ans.size()) return false;
    const char command = ans[k];
    // The loop in Run adds one to `i`, so it goes on with the byte after the command letter.
    i = k;
    const std::vector<int> n = EscapeNumbers(params);
    pending_wrap_ = false;
    if (command == 'm')
      SelectGraphics(n);
    else if (!MoveOrClear(command, n))
      diagnostics_.Warning(name_, line_, 0,
                           std::string("escape sequence ESC[") + params + command +
                               " is not understood and is ignored");
    return true;
  }

  // ESC[...m: colours, bold, blink and reverse.
  void SelectGraphics(const std::vector<int>& n) {
    // Numbers apply from left to right, so "0;1" ends bold and "1;0" does not. Unlisted numbers
    // are passed over silently. Numbers 90 to 97 set `bold_`, since brightness is that same
    // attribute bit, and it stays on for later colours until 0, 21 or 22.
    for (const int number : n) {
      // An empty parameter counts as 0, which makes ESC[m a full reset.
      const int v = number < 0 ? 0 : number;
      if (v == 0)
        fg_ = 7, bg_ = 0, bold_ = blink_ = reverse_ = false;
      else if (v == 1)
        bold_ = true;
      else if (v == 22 || v == 21)
        bold_ = false;
      else if (v == 5 || v == 6)
        blink_ = true;
      else if (v == 25)
        blink_ = false;
      else if (v == 7)
        reverse_ = true;
      else if (v == 27)
        reverse_ = false;
      else if (v >= 30 && v <= 37)
        fg_ = kAnsiToVga[v - 30];
      else if (v == 39)
        fg_ = 7;
      else if (v >= 40 && v <= 47)
        bg_ = kAnsiToVga[v - 40];
      else if (v == 49)
        bg_ = 0;
      else if (v >= 90 && v <= 97)
        fg_ = kAnsiToVga[v - 90], bold_ = true;
      else if (v >= 100 && v <= 107) {
        bg_ = kAnsiToVga[v - 100];
        // Warned once for the whole import, however often bright backgrounds occur.
        if (!warned_bright_) {
          diagnostics_.Warning(name_, line_, 0,
                               "bright backgrounds show as the normal ones: the text mode "
                               "has 8 background colours");
          warned_bright_ = true;
        }
      }
    }
  }

  // The sequences that move the cursor, clear or set modes; false for one
  // not understood.
  bool MoveOrClear(char command, const std::vector<int>& n) {
    // The fallback stands in both for a missing parameter and for an empty one, which
    // EscapeNumbers gives as -1.
    auto arg = [&](std::size_t index, int fallback) {
      return index < n.size() && n[index] >= 0 ? n[index] : fallback;
    };
    switch (command) {
      case 'A':
        row_ = std::max(0, row_ - arg(0, 1));
        break;
      case 'B':
        // The row is not held at 25: a character placed below the screen is then reported by Put
        // and does not overwrite the last row.
        row_ += arg(0, 1);
        break;
      case 'C':
        col_ = std::min(kColumns - 1, col_ + arg(0, 1));
        break;
      case 'D':
        col_ = std::max(0, col_ - arg(0, 1));
        break;
      case 'H':
      case 'f':
        // Positions in the file count from 1, those here from 0: ESC[5;10H goes to row 4, column
        // 9, and ESC[H to the top left. The column is clamped to the screen, the row just from
        // above.
        row_ = std::max(1, arg(0, 1)) - 1;
        col_ = std::clamp(arg(1, 1), 1, kColumns) - 1;
        break;
      case 's':
        saved_row_ = row_, saved_col_ = col_;
        break;
      case 'u':
        // Without an earlier save this goes to the top left, where the saved position starts.
        row_ = saved_row_, col_ = saved_col_;
        break;
      case 'J':
        EraseInDisplay(arg(0, 0));
        break;
      case 'K':
        EraseInLine(arg(0, 0));
        break;
      case 'h':
      case 'l':
        break;  // modes (line wrap, cursor): nothing to keep in an image
      default:
        return false;
    }
    return true;
  }

  // Mode 2 clears the screen and sends the cursor home; mode 1 clears up to and including the
  // cursor, and other modes from the cursor on.
  void EraseInDisplay(int mode) {
    // Below the screen `here` is at least 2000, the number of cells, so mode 1 clears them all and
    // the default mode clears none.
    const int here = std::min(row_, kRows) * kColumns + col_;
    if (mode == 2)
      ClearCells(0, kColumns * kRows), row_ = col_ = 0;
    else if (mode == 1)
      ClearCells(0, std::min(here + 1, kColumns * kRows));
    else if (here < kColumns * kRows)
      ClearCells(here, kColumns * kRows);
  }

  // The cursor stays where it is, and its own cell is cleared in all modes. Below the screen there
  // is no row to clear.
  void EraseInLine(int mode) {
    if (row_ >= kRows) return;
    const int start = row_ * kColumns;
    if (mode == 2)
      ClearCells(start, start + kColumns);
    else if (mode == 1)
      ClearCells(start, start + col_ + 1);
    else
      ClearCells(start + col_, start + kColumns);
  }

  // A character at the cursor, which then moves right; one in column 80
  // leaves the cursor there until the next character.
  void Put(std::uint8_t b) {
    // The wrap waits for the next character, so a picture that fills the last cell of row 25 and
    // then stops raises no error.
    if (pending_wrap_) {
      ++row_;
      col_ = 0;
      pending_wrap_ = false;
    }
    // Characters below the screen are dropped after a single error; without this return the cell
    // index would run past the image.
    if (row_ >= kRows) {
      if (!warned_rows_) {
        diagnostics_.Error(name_, line_, 0,
                           "the picture goes on below row 25, which a screen does not have");
        warned_rows_ = true;
      }
      return;
    }
    s_[2 * (row_ * kColumns + col_)] = b;
    s_[2 * (row_ * kColumns + col_) + 1] = Attribute();
    if (col_ == kColumns - 1)
      pending_wrap_ = true;
    else
      ++col_;
  }

  // A reference, so the string must outlive this object; ImportAnsi uses the object within one
  // expression.
  const std::string& name_;
  Diagnostics& diagnostics_;
  ScreenImage s_ = BlankScreen();
  int row_ = 0, col_ = 0, saved_row_ = 0, saved_col_ = 0;
  bool pending_wrap_ = false;
  // Both are VGA colour numbers 0 to 7; brightness is kept apart in `bold_` until Attribute joins
  // them.
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  bool warned_bright_ = false, warned_rows_ = false;
  int line_ = 1;
};

}  // namespace

// A fresh terminal for each call, so no colour or cursor position carries over. `name` serves as
// the label in messages.
ScreenImage ImportAnsi(std::string_view ans, const std::string& name, Diagnostics& diagnostics) {
  return AnsiImport(name, diagnostics).Run(ans);
}

// Writes all 80 columns of the 25 rows, with a colour sequence where the attribute differs from
// the previous cell's.
std::string ExportAnsi(const ScreenImage& screen, Diagnostics& diagnostics) {
  std::string out = "\x1b[0m";
  // The attribute that the reset just written leaves, grey on black; the two have to agree or the
  // first cells could lack their colours.
  int current = 0x07;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      std::uint8_t ch = screen[2 * (row * kColumns + col)];
      const std::uint8_t attr = screen[2 * (row * kColumns + col) + 1];
      // On reading back, these bytes would move the cursor, start a sequence or end the text. The
      // cell's attribute is still written.
      if (ch == '\r' || ch == '\n' || ch == 0x1A || ch == 0x1B || ch == '\t') {
        diagnostics.Warning("screen", row + 1, col + 1,
                            "byte " + Hex2(ch) +
                                "h cannot be written in an ANSI file: a blank "
                                "stands in for it");
        ch = ' ';
      }
      if (attr != current) {
        // Starts from a reset because the parts that follow only switch bold and blink on.
        // Attribute 1Eh becomes ESC[0;1;33;44m: bold, VGA 6 as ANSI 3, VGA 1 as ANSI 4.
        out += "\x1b[0;";
        if (attr & 0x80) out += "5;";
        if (attr & 0x08) out += "1;";
        out += "3" + std::to_string(kVgaToAnsi[attr & 7]) + ";4" +
               std::to_string(kVgaToAnsi[(attr >> 4) & 7]) + "m";
        current = attr;
      }
      out += static_cast<char>(ch);
    }
    // The last row gets no line break, which could scroll a 25-line terminal and lose the top row.
    if (row + 1 < kRows) out += "\r\n";
  }
  out += "\x1b[0m";
  return out;
}

// The two layers are read independently over a blank screen, so cells that either leaves out keep
// a space or the default attribute. Errors do not stop the import: many can be reported in one
// run, and the diagnostics tell whether the result is complete.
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
      // The row stays blank in characters, but its colours are still read from the other layer.
      continue;
    }
    // The message points at column 81, the first character that does not fit; the first 80 are
    // still placed. Lengths count code points, not UTF-8 bytes.
    if (line.size() > kColumns) {
      diagnostics.Error(
          text_name, static_cast<int>(r) + 1, kColumns + 1,
          std::to_string(line.size()) + " characters; a row holds " + std::to_string(kColumns));
    }
    for (std::size_t c = 0; c < line.size() && c < kColumns; ++c) {
      // The visible symbol that ExportText writes for byte 0 is turned back into 0 before the code
      // page lookup.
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
    // `c` counts digits, so the cell's column is c / 2. Digits 6 and 7 reading "1e" give column 3
    // the attribute 1 * 16 + 14 = 30, or 1Eh. A lone last digit is left out, as it has no partner.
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

// The counterpart of ImportText: each line has 80 characters in one layer and 80 attributes in hex
// in the other. Blanks at the end of a row are kept, and byte 0 gets its own symbol so that it
// does not come back as a space.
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

// Runs the project's own loaders on the two files and draws the resulting video state. An empty
// `font` skips loading one, leaving the font that the mode set provides.
host::render::Image RenderScreenFile(const Bytes& image, const Bytes& font) {
  Sandbox sandbox;
  sandbox.Put("SCREEN.BIN", image);
  if (!font.empty()) sandbox.Put("FONT.FNT", font);
  sandbox.Boot();
  // The mode is set first, because it would reset the screen that the later calls fill.
  auto halt = RunGuarded([&] {
    platform::BiosSetVideoMode(platform::kModeText);
    vga::ResetFontBuffer();
    if (!font.empty()) vga::LoadFont(".\\res2\\FONT.FNT", 16);
    reader::LoadScreenImage("SCREEN.BIN");
  });
  // A halt inside the guarded calls becomes an Error here, so no picture is drawn from a
  // half-loaded screen.
  if (halt) throw Error(halt->report + " (" + halt->detail + ")");
  host::render::Image picture;
  host::render::DacTable dac;
  host::render::RenderFrame(platform::Vga(), dac, host::render::RenderOptions{}, picture);
  return picture;
}

void WritePicture(const fs::path& path, const host::render::Image& image,
                  const std::vector<fs::path>& inputs) {
  // Checked before anything is written, so an output path that names an input is refused with the
  // input untouched.
  for (const fs::path& input : inputs) {
    if (SameFile(path, input))
      throw Error(path.string() + ": is also an input; choose another output");
  }
  std::random_device random;
  // The temporary file goes in the output's own directory because a rename cannot cross file
  // systems. A bare file name has no parent path, hence ".".
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // The random number keeps two runs for the same output from sharing a temporary file: out/a.png
  // is first written as out/.a.png.tmp- and a number.
  const fs::path temp = dir / ("." + path.filename().string() + ".tmp-" + std::to_string(random()));
  std::string error;
  if (!host::render::WritePng(temp, image, &error)) throw Error(path.string() + ": " + error);
  std::error_code ec;
  // The finished file takes the name in one step, so `path` does not show a partly written
  // picture.
  fs::rename(temp, path, ec);
  if (ec) {
    // This overload reports through `ec` and does not throw, so a failed removal cannot replace
    // the error about the output.
    fs::remove(temp, ec);
    throw Error(path.string() + ": cannot be written");
  }
}

}  // namespace magtool
