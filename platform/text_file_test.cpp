// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace platform {
namespace {

using testsupport::TestMachine;

// Reads the whole file line by line, as the reader's loops do.
std::vector<std::string> ReadAll(std::string_view content, std::size_t width) {
  TestMachine machine;
  machine.WriteFile("res2/t.txt", content);
  TextFile file = TextFile::Open(".\\res2\\t.txt");
  std::vector<std::string> lines;
  std::vector<char> buffer(width);
  while (!file.Eof()) {
    std::size_t n = file.ReadLine(buffer.data(), width);
    lines.emplace_back(buffer.data(), n);
  }
  // Reading at the end is no error and gives an empty line.
  EXPECT_EQ(file.ReadLine(buffer.data(), width), 0u);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFile, LineEnds) {
  struct Case {
    std::string content;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},      // CR alone ends a line; the last needs none
      {"a\nb\r\n", {"a\nb"}},    // a lone LF is a byte of the line
      {"a\r\n\r\n", {"a", ""}},  // an empty last line
      {"a\r\n\r", {"a", ""}},
      {"ab\x1A"
       "cd\r\nef",
       {"ab"}},  // Ctrl-Z ends the file mid-line
      {"ab\r\n\x1A", {"ab"}},
      {"", {}},
      {"\r\n", {""}},
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.content, 120), c.lines) << c.content;
}

TEST(TextFile, AWidthKeepsTheFirstBytesAndSkipsTheRest) {
  EXPECT_EQ(ReadAll("0123456789\r\nxy\r\n", 4), (Lines{"0123", "xy"}));
  std::string long_line(5000, 'q');  // longer than the read buffer
  EXPECT_EQ(ReadAll(long_line + "\r\nz", 120), (Lines{std::string(120, 'q'), "z"}));
}

TEST(TextFile, ShortStringsTakeTheirCapacity) {
  TestMachine machine;
  machine.WriteFile("res2/t.txt", "a title that is longer than twenty\r\n");
  TextFile file = TextFile::Open(".\\res2\\t.txt");
  ShortString<20> title;
  file.ReadLine(title);
  EXPECT_EQ(title.view(), "a title that is long");
}

}  // namespace
}  // namespace platform
