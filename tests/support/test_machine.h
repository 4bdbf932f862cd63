#pragma once
// A booted PC for tests: a temporary start directory with res2/, a host on a
// virtual clock with keys queued by the test, and helpers to read the screen.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/run_error.h"

namespace testsupport {

class VirtualHost : public platform::HostLink {
 public:
  // Queues a key that arrives at program time `at_us` (0: typed ahead).
  void Type(platform::KeyEntry key, std::uint64_t at_us = 0);
  void TypeChar(std::uint8_t character, std::uint64_t at_us = 0);
  void TypeExtended(std::uint8_t scan, std::uint64_t at_us = 0);
  void TypeBreak(std::uint64_t at_us = 0);

  std::uint64_t NowMicros() override { return now_us_; }
  void WaitUntil(std::uint64_t until_us) override;
  void WaitForKey(std::uint64_t deadline_us) override;
  void Present() override;
  void KeyTaken(const platform::KeyEntry& key) override;

  int presents() const { return presents_; }
  const std::vector<std::string>& keys_taken() const { return keys_taken_; }

 private:
  void Feed();

  std::uint64_t now_us_ = 0;
  std::deque<std::pair<std::uint64_t, platform::KeyEntry>> script_;
  int presents_ = 0;
  std::vector<std::string> keys_taken_;
};

class TestMachine {
 public:
  TestMachine();  // boots with the default heap
  explicit TestMachine(std::uint32_t heap_bytes);
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // Boots again with the same directory (files stay).
  void Reboot(std::uint32_t heap_bytes = platform::kDefaultHeapBytes);

  const std::filesystem::path& dir() const { return dir_; }
  VirtualHost& host() { return host_; }
  // Writes `bytes` to a file below the start directory ("res2/kormalin.ini").
  void WriteFile(std::string_view relative, std::string_view bytes);
  void SetExecutable(const std::filesystem::path& path);

  // Runs `body`; gives the halt it ended with, or nothing when it returned.
  std::optional<platform::ProgramHalt> Run(const std::function<void()>& body);

 private:
  std::filesystem::path dir_;
  VirtualHost host_;
  platform::MachineConfig config_;
};

// The 80 characters of text row `row` (1-based) and one cell's attribute.
std::string TextRow(int row);
std::string TextAt(int column, int row, int length);
std::uint8_t AttributeAt(int column, int row);

}  // namespace testsupport
