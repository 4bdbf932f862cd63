// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keyboard.h"

#include <utility>

namespace platform {

bool KeyboardBuffer::Push(KeyEntry key) {
  if (Full()) return false;
  entries_[(head_ + count_) % kCapacity] = std::move(key);
  ++count_;
  return true;
}

KeyEntry KeyboardBuffer::Pop() {
  KeyEntry key = std::move(entries_[head_]);
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace platform
