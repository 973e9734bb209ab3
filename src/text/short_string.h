// ShortString<N>: the length-prefixed string of capacity N that every text of
// DoorTally is, and the shape the door list file stores its names in.
//
// The length byte is kept exactly as it was set or read, even when a damaged
// file holds a value above N: size() clamps it, so nothing reads past the
// characters, while the raw byte goes back to the file unchanged. Assigning a
// text (or a string of another capacity) writes the length and the characters
// only; the bytes behind the new length keep what they held, as the file
// format expects. Copying a ShortString of the same capacity copies it whole.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace doortally {

template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= 255, "a ShortString holds 1 to 255 characters");

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr ShortString() = default;
  constexpr ShortString(std::string_view text) { Assign(text); }  // NOLINT: texts convert freely
  template <std::size_t M>
  constexpr ShortString(const ShortString<M>& other) {  // NOLINT
    Assign(other.view());
  }

  constexpr ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  template <std::size_t M>
  constexpr ShortString& operator=(const ShortString<M>& other) {
    Assign(other.view());
    return *this;
  }
  // Copying a value copies all of it, the bytes behind the length too.
  constexpr ShortString(const ShortString&) = default;
  constexpr ShortString& operator=(const ShortString&) = default;

  // Keeps the first N characters of the text.
  constexpr void Assign(std::string_view text) {
    const std::size_t count = std::min(text.size(), N);
    std::copy_n(text.data(), count, chars_.begin());
    length_ = static_cast<std::uint8_t>(count);
  }

  // Appends up to the capacity; the rest is dropped.
  constexpr void Append(std::string_view text) {
    const std::size_t at = size();
    const std::size_t count = std::min(text.size(), N - at);
    std::copy_n(text.data(), count, chars_.begin() + at);
    length_ = static_cast<std::uint8_t>(at + count);
  }
  constexpr void Append(std::size_t count, char c) {
    const std::size_t at = size();
    count = std::min(count, N - at);
    std::fill_n(chars_.begin() + at, count, c);
    length_ = static_cast<std::uint8_t>(at + count);
  }

  constexpr std::size_t size() const { return std::min<std::size_t>(length_, N); }
  constexpr bool empty() const { return size() == 0; }
  constexpr std::string_view view() const { return {chars_.data(), size()}; }
  std::string str() const { return std::string(view()); }
  constexpr char operator[](std::size_t i) const { return chars_[i]; }
  constexpr void Set(std::size_t i, char c) { chars_[i] = c; }
  constexpr bool Contains(std::string_view needle) const {
    return view().find(needle) != std::string_view::npos;
  }

  // The stored form: the length byte as it is, and all N character bytes.
  constexpr std::uint8_t raw_length() const { return length_; }
  constexpr const std::array<char, N>& raw_chars() const { return chars_; }
  constexpr void SetRaw(std::uint8_t length, const std::array<char, N>& chars) {
    length_ = length;
    chars_ = chars;
  }

  friend constexpr bool operator==(const ShortString& a, std::string_view b) {
    return a.view() == b;
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> chars_{};
};

using Text = ShortString<255>;

}  // namespace doortally
