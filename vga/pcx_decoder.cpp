// SPDX-License-Identifier: GPL-3.0-or-later
#include "vga/pcx_decoder.h"

#include <cstring>

#include "vga/pcx_picture.h"

namespace vga {

void PcxDecoder::Feed(const std::uint8_t* data, std::size_t length) {
  const std::uint8_t* in = data;
  const std::uint8_t* const end = data + length;
  std::uint8_t* out = destination_ + written_;
  std::uint8_t* const last = destination_ + PicturePixels;
  if (run_pending_ && in < end && out < last) {
    std::memset(out, *in++, pending_count_);
    out += pending_count_;
    run_pending_ = false;
  }
  while (out < last && in < end) {
    const std::uint8_t b = *in++;
    if (b < 0xC0) {
      *out++ = b;
    } else if (in == end) {
      run_pending_ = true;
      pending_count_ = b & 0x3F;
    } else {
      const std::uint8_t count = b & 0x3F;
      std::memset(out, *in++, count);
      out += count;
    }
  }
  written_ = static_cast<std::uint32_t>(out - destination_);
}

bool PcxDecoder::Done() const {
  return written_ >= PicturePixels;
}

}  // namespace vga
