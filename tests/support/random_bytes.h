// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes that look like nothing in particular, the same for the same seed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed);

}  // namespace testsupport
