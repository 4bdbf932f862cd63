// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The BIOS keyboard buffer: entries of (character, scan code), 15 of them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct KeyEntry {
  std::uint8_t character = 0;  // 0 for an extended key
  std::uint8_t scan = 0;
  bool is_break = false;  // Ctrl-Break (the BIOS stores 0000h)
  std::string name;       // how the key was typed, for snapshots ("down", "a")
};

class KeyboardBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  bool Push(KeyEntry key);  // false when full: the key is lost, as with the BIOS
  KeyEntry Pop();           // precondition: !Empty()
  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  std::size_t Size() const { return count_; }
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<KeyEntry, kCapacity> entries_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

// The PC's keyboard buffer (platform/pc.h).
KeyboardBuffer& Keyboard();

}  // namespace platform
