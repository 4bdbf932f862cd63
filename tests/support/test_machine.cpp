// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_machine.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/vga_state.h"

namespace testsupport {

namespace fs = std::filesystem;

TestMachine::TestMachine() : TestMachine(platform::kDefaultHeapBytes) {}

TestMachine::TestMachine(std::uint32_t heap_bytes) {
  std::random_device random;
  dir_ = fs::temp_directory_path() / ("kormalinta-test-" + std::to_string(random()));
  fs::create_directories(dir_ / "res2");
  config_.start_directory = dir_;
  Reboot(heap_bytes);
}

TestMachine::~TestMachine() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void TestMachine::Reboot(std::uint32_t heap_bytes) {
  config_.heap_bytes = heap_bytes;
  host_ = VirtualHost();
  platform::BootMachine(config_, &host_);
}

void TestMachine::WriteFile(std::string_view relative, std::string_view bytes) {
  fs::path path = dir_ / std::string(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void TestMachine::SetExecutable(const fs::path& path) {
  config_.executable = path;
  platform::BootMachine(config_, &host_);
}

std::string TextAt(int column, int row, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    out.push_back(
        static_cast<char>(platform::Vga().text[platform::TextCellOffset(column + i, row)]));
  }
  return out;
}

std::string TextRow(int row) {
  return TextAt(1, row, platform::kTextColumns);
}

std::uint8_t AttributeAt(int column, int row) {
  return platform::Vga().text[platform::TextCellOffset(column, row) + 1];
}

}  // namespace testsupport
