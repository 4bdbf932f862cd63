// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text of at most N bytes (code page 437), as the original's length-prefixed
// strings: assigning a longer text keeps its first N bytes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 bytes");

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr ShortString() = default;
  constexpr ShortString(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose

  constexpr ShortString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  template <std::size_t M>
  constexpr ShortString& operator=(const ShortString<M>& other) {
    assign(other.view());
    return *this;
  }

  constexpr void assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), length_, bytes_.data());
  }
  constexpr void clear() { length_ = 0; }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const char* data() const { return bytes_.data(); }
  constexpr std::string_view view() const { return {bytes_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  constexpr operator std::string_view() const { return view(); }  // NOLINT

  // 0-based byte access; the byte as unsigned where a value is wanted.
  constexpr char operator[](std::size_t i) const { return bytes_[i]; }
  constexpr std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }

  // Removes the one byte at 0-based position i (std::string::erase(i) would
  // remove all from i on).
  constexpr void erase_byte(std::size_t i) {
    if (i >= length_) return;
    std::copy(bytes_.begin() + i + 1, bytes_.begin() + length_, bytes_.begin() + i);
    --length_;
  }
  // Appends as far as there is room.
  constexpr void append(std::string_view text) {
    std::size_t n = std::min(text.size(), N - length_);
    std::copy_n(text.data(), n, bytes_.data() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }

  friend constexpr bool operator==(const ShortString& a, std::string_view b) {
    return a.view() == b;
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> bytes_{};
};

}  // namespace platform
