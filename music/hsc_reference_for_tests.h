// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the music tests: a chip that records register writes, and
// AdPlug's own HSC player as the reference for what a module should write.
#include <adplug/fprovide.h>
#include <adplug/hsc.h>
#include <adplug/opl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "music/hsc_format.h"

namespace music::testing {

// Register writes as they come; a reset of the chip is written as (-1, -1).
class RecordingOpl : public Copl {
 public:
  void write(int reg, int val) override { writes.emplace_back(reg, val); }
  void init() override { writes.emplace_back(-1, -1); }
  std::vector<std::pair<int, int>> TakeWrites() { return std::exchange(writes, {}); }

  std::vector<std::pair<int, int>> writes;
};

// AdPlug's HSC player, loaded from a file, with its state zeroed first (it
// leaves some uninitialised) and, when asked, every pattern of the module
// copied in: its own loader fills only the first 25.
class ReferenceHsc : public ChscPlayer {
 public:
  explicit ReferenceHsc(Copl* opl) : ChscPlayer(opl) {
    std::memset(channel, 0, sizeof channel);
    std::memset(adl_freq, 0, sizeof adl_freq);
  }
  void FillAllPatterns(const std::vector<std::uint8_t>& module) {
    std::size_t patterns = (module.size() - hsc::kPatternOffset) / hsc::kPatternBytes;
    if (patterns > hsc::kMaxPatterns) patterns = hsc::kMaxPatterns;
    std::memcpy(this->patterns, module.data() + hsc::kPatternOffset, patterns * hsc::kPatternBytes);
  }
};

// A module file in the temporary directory, removed again with the object.
class TempModuleFile {
 public:
  explicit TempModuleFile(const std::vector<std::uint8_t>& bytes) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("music-test-" + std::to_string(random()) + ".hsc");
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  ~TempModuleFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The outside HSC modules of the shared test data, where they are.
inline std::vector<std::filesystem::path> OutsideModules() {
  std::vector<std::filesystem::path> found;
  const std::filesystem::path dir =
      std::filesystem::path(KORMALINTA_SOURCE_DIR) / ".." / "shared" / "testdata" / "hsc";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (entry.is_regular_file() && ext == ".hsc") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The magazine's own module.
inline std::filesystem::path SampleIssueModule() {
  return std::filesystem::path(KORMALINTA_SOURCE_DIR) / "examples" / "issue1" / "res2" /
         "musica.hsc";
}

}  // namespace music::testing
