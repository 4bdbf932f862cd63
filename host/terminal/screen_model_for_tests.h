// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For tests: what a terminal shows after a stream of bytes, for the
// sequences the screen writer uses (cursor moves, SGR colours and blink,
// cursor visibility and shape, UTF-8). Anything else fails the test.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/cell_grid.h"

namespace host::terminal::testing {

inline constexpr std::uint32_t kDefaultColour = 0xFFFFFFFF;

class ScreenModel {
 public:
  ScreenModel(int cols, int rows) : cols_(cols), rows_(rows) {
    grid_.Reset(cols, rows, Cell{U' ', kDefaultColour, kDefaultColour, false});
  }

  const CellGrid& grid() const { return grid_; }
  bool mouse() const { return mouse_; }
  bool cursor_visible() const { return cursor_visible_; }
  int col() const { return col_; }
  int row() const { return row_; }
  int cursor_shape() const { return cursor_shape_; }  // DECSCUSR value, 0 if never set
  bool alternate_screen() const { return alternate_screen_; }

  // Row `row` as text (UTF-8), trailing blanks kept.
  std::string Row(int row) const {
    std::string text;
    for (int col = 0; col < cols_; ++col) {
      const char32_t cp = grid_.At(col, row).ch;
      if (cp < 0x80) {
        text += static_cast<char>(cp);
      } else if (cp < 0x800) {
        text += static_cast<char>(0xC0 | (cp >> 6));
        text += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    return text;
  }

  void Apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i);
      } else if (b == '\r') {
        col_ = 0;
        pending_wrap_ = false;
        ++i;
      } else if (b == '\n') {
        ASSERT_LT(row_ + 1, rows_) << "a line feed on the last row scrolls";
        ++row_;
        pending_wrap_ = false;
        ++i;
      } else if (b < 0x20) {
        ADD_FAILURE() << "control byte " << int(b);
        ++i;
      } else {
        i = Character(bytes, i);
      }
    }
  }

 private:
  std::size_t Character(std::string_view s, std::size_t i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    char32_t cp = b;
    int length = 1;
    if (b >= 0xF0) {
      length = 4;
      cp = b & 0x07;
    } else if (b >= 0xE0) {
      length = 3;
      cp = b & 0x0F;
    } else if (b >= 0xC0) {
      length = 2;
      cp = b & 0x1F;
    }
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
    EXPECT_FALSE(pending_wrap_) << "a character written past the last column at row " << row_;
    EXPECT_TRUE(row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_);
    if (row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_) {
      grid_.At(col_, row_) = Cell{cp, fg_, bg_, blink_};
    }
    if (col_ + 1 >= cols_) {
      pending_wrap_ = true;
    } else {
      ++col_;
    }
    return i + static_cast<std::size_t>(length);
  }

  std::size_t Escape(std::string_view s, std::size_t i) {
    EXPECT_LT(i + 1, s.size());
    if (i + 2 < s.size() && s[i + 1] == '(' && s[i + 2] == 'B') return i + 3;  // ASCII set
    if (s[i + 1] == 'P' || s[i + 1] == '_' || s[i + 1] == ']') {  // a query: shows nothing
      const std::size_t end = s.find("\x1b\\", i + 2);
      EXPECT_NE(end, std::string_view::npos);
      return end == std::string_view::npos ? s.size() : end + 2;
    }
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      ADD_FAILURE() << "not a CSI sequence";
      return s.size();
    }
    std::size_t j = i + 2;
    bool private_mode = j < s.size() && s[j] == '?';
    if (private_mode) ++j;
    std::vector<int> params;
    std::string current;
    while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == ' ')) {
      if (s[j] == ';') {
        params.push_back(current.empty() ? -1 : std::stoi(current));
        current.clear();
      } else if (s[j] != ' ') {
        current += s[j];
      }
      ++j;
    }
    params.push_back(current.empty() ? -1 : std::stoi(current));
    if (j >= s.size()) {
      ADD_FAILURE() << "a sequence cut short";
      return s.size();
    }
    const char final = s[j];
    const bool space = s[j - 1] == ' ';
    auto param = [&](std::size_t k, int fallback) {
      return k < params.size() && params[k] >= 0 ? params[k] : fallback;
    };
    if (private_mode) {
      EXPECT_TRUE(final == 'h' || final == 'l');
      if (param(0, 0) == 25) {
        cursor_visible_ = final == 'h';
      } else if (param(0, 0) == 1049) {
        alternate_screen_ = final == 'h';
      } else if (param(0, 0) == 1000) {
        mouse_ = final == 'h';
      } else if (param(0, 0) == 1006) {
        // the mouse reports' SGR form
      } else {
        EXPECT_EQ(param(0, 0), 12) << "unknown private mode";  // cursor blink
      }
    } else if (final == 't' || final == 'c') {
      // the window title stack (xterm's alternate screen strings), the
      // queries (cell size, device attributes): no effect here
    } else if (space && final == 'q') {
      cursor_shape_ = param(0, 0);
    } else if (final == 'H') {
      row_ = param(0, 1) - 1;
      col_ = param(1, 1) - 1;
      pending_wrap_ = false;
    } else if (final == 'C' || final == 'D') {
      EXPECT_FALSE(pending_wrap_) << "a relative move from a pending wrap";
      col_ += (final == 'C' ? 1 : -1) * param(0, 1);
    } else if (final == 'J') {
      EXPECT_EQ(param(0, 0), 2);
      grid_.Reset(cols_, rows_, Cell{U' ', fg_, bg_, false});
    } else if (final == 'm') {
      Sgr(params);
    } else {
      ADD_FAILURE() << "unexpected sequence ending in " << final;
    }
    return j + 1;
  }

  void Sgr(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      const int v = p[k] < 0 ? 0 : p[k];
      if (v == 0) {
        fg_ = bg_ = kDefaultColour;
        blink_ = false;
      } else if (v == 5) {
        blink_ = true;
      } else if (v == 25) {
        blink_ = false;
      } else if (v == 38 || v == 48) {
        std::uint32_t& target = v == 38 ? fg_ : bg_;
        if (p.at(k + 1) == 2) {
          target = (static_cast<std::uint32_t>(p.at(k + 2)) << 16) |
                   (static_cast<std::uint32_t>(p.at(k + 3)) << 8) |
                   static_cast<std::uint32_t>(p.at(k + 4));
          k += 4;
        } else {
          EXPECT_EQ(p.at(k + 1), 5);
          target = static_cast<std::uint32_t>(p.at(k + 2));
          k += 2;
        }
      } else if (v >= 30 && v <= 37) {
        fg_ = static_cast<std::uint32_t>(v - 30);
      } else if (v >= 90 && v <= 97) {
        fg_ = static_cast<std::uint32_t>(v - 90 + 8);
      } else if (v >= 40 && v <= 47) {
        bg_ = static_cast<std::uint32_t>(v - 40);
      } else if (v >= 100 && v <= 107) {
        bg_ = static_cast<std::uint32_t>(v - 100 + 8);
      } else {
        ADD_FAILURE() << "unexpected SGR " << v;
      }
    }
  }

  int cols_, rows_;
  CellGrid grid_;
  int col_ = 0, row_ = 0;
  bool pending_wrap_ = false;
  std::uint32_t fg_ = kDefaultColour, bg_ = kDefaultColour;
  bool blink_ = false;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  bool alternate_screen_ = false;
  bool mouse_ = false;
};

}  // namespace host::terminal::testing
