#include "tests/support/test_machine.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/frame_tracker.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "platform/vga_state.h"

namespace testsupport {

namespace fs = std::filesystem;

void VirtualHost::Type(platform::KeyEntry key, std::uint64_t at_us) {
  script_.emplace_back(at_us, std::move(key));
}

void VirtualHost::TypeChar(std::uint8_t character, std::uint64_t at_us) {
  Type({character, 0, false, std::string(1, static_cast<char>(character))}, at_us);
}

void VirtualHost::TypeExtended(std::uint8_t scan, std::uint64_t at_us) {
  Type({0, scan, false, "ext:" + std::to_string(scan)}, at_us);
}

void VirtualHost::TypeBreak(std::uint64_t at_us) {
  Type({0, 0, true, "ctrl-break"}, at_us);
}

void VirtualHost::Feed() {
  while (!script_.empty() && script_.front().first <= now_us_ && !platform::Keyboard().Full()) {
    platform::Keyboard().Push(std::move(script_.front().second));
    script_.pop_front();
  }
}

void VirtualHost::WaitUntil(std::uint64_t until_us) {
  if (until_us > now_us_) now_us_ = until_us;
  platform::RunTimerUntil(now_us_);
  Feed();
}

void VirtualHost::WaitForKey(std::uint64_t deadline_us) {
  Feed();
  if (!platform::Keyboard().Empty()) return;
  if (script_.empty()) platform::Halt(124);
  std::uint64_t next = script_.front().first;
  WaitUntil(deadline_us != platform::kForever && next > deadline_us ? deadline_us : next);
}

void VirtualHost::Present() {
  platform::MarkPresented();
  ++presents_;
}

void VirtualHost::KeyTaken(const platform::KeyEntry& key) {
  keys_taken_.push_back(key.name);
  Feed();
}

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

std::optional<platform::ProgramHalt> TestMachine::Run(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::ProgramHalt& halt) {
    return halt;
  }
  return std::nullopt;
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
