// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/random_bytes.h"

#include <random>

namespace testsupport {

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

}  // namespace testsupport
