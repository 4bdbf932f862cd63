// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/snapshot_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// The raw value after "name": (a number, or a string without its quotes).
bool Field(const std::string& json, const std::string& name, std::string* value) {
  std::string key = "\"" + name + "\": ";
  auto at = json.find(key);
  if (at == std::string::npos) return false;
  at += key.size();
  if (json[at] == '"') {
    auto end = json.find('"', at + 1);
    *value = json.substr(at + 1, end - at - 1);
  } else {
    auto end = json.find_first_of(",}", at);
    *value = json.substr(at, end - at);
  }
  return true;
}

int IntField(const std::string& json, const std::string& name) {
  std::string value;
  return Field(json, name, &value) ? std::stoi(value) : -1;
}

std::vector<std::uint8_t> HexField(const std::string& json, const std::string& name) {
  std::string hex;
  std::vector<std::uint8_t> bytes;
  if (!Field(json, name, &hex)) return bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace

std::vector<Snapshot> ReadSnapshots(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Snapshot> snapshots;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    Snapshot s;
    s.seq = IntField(json, "seq");
    std::string value;
    if (Field(json, "time_ms", &value)) s.time_ms = std::stoull(value);
    Field(json, "event", &s.event);
    Field(json, "key", &s.key);
    Field(json, "music", &s.music);
    s.mode = IntField(json, "mode");
    s.attr = IntField(json, "attr");
    s.exit_code = IntField(json, "exit_code");
    s.cursor_row = IntField(json, "row");
    s.cursor_col = IntField(json, "col");
    s.cursor_start = IntField(json, "start");
    s.cursor_end = IntField(json, "end");
    s.text = HexField(json, "text");
    s.vram = HexField(json, "vram");
    s.dac = HexField(json, "dac");
    s.font = HexField(json, "font");
    EXPECT_EQ(s.text.size(), 4000u) << file;
    EXPECT_EQ(s.dac.size(), 768u) << file;
    EXPECT_EQ(s.font.size(), 4096u) << file;
    snapshots.push_back(std::move(s));
  }
  return snapshots;
}

}  // namespace testsupport
