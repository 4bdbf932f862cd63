// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Run-length decoding of PCX pixel data: one stream of 64000 pixels, the
// data given block by block as it is read.
#include <cstddef>
#include <cstdint>

namespace vga {

class PcxDecoder {
 public:
  // `destination` has room for 64000 pixels and 62 more: a run is written
  // whole, so the last one may end past pixel 63999.
  explicit PcxDecoder(std::uint8_t* destination) : destination_(destination) {}

  // Decodes the next `length` bytes of the data. A run byte that is the last
  // byte of a block takes its value from the first byte of the next.
  void Feed(const std::uint8_t* data, std::size_t length);

  // 64000 pixels are written; any further data is not used.
  bool Done() const;

 private:
  std::uint8_t* destination_;
  std::uint32_t written_ = 0;
  bool run_pending_ = false;        // the last block ended on a run byte
  std::uint8_t pending_count_ = 0;  // its count, 0..63
};

}  // namespace vga
