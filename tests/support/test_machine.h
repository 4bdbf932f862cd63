// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A booted PC for tests: a temporary start directory with res2/, a host on a
// virtual clock with keys queued by the test, and helpers to read the screen.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/run_error.h"
#include "platform/virtual_host.h"

namespace testsupport {

using platform::VirtualHost;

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
  std::optional<platform::ProgramHalt> Run(const std::function<void()>& body) {
    return platform::RunUntilHalt(body);
  }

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
