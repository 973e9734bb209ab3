#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "shell/door_number.h"

namespace doortally::fuzz {
namespace {

// The same rule read another way, with the standard library's digit
// conversion: an optional sign, then decimal digits that fit 32 signed bits
// or '$' and up to 32 bits of hexadecimal; anything else is no number.
std::optional<std::int64_t> ReferenceNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const bool hex = !text.empty() && text.front() == '$';
  if (hex) text.remove_prefix(1);
  std::uint64_t magnitude = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, magnitude, hex ? 16 : 10);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  std::int64_t value = 0;
  if (hex) {
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
  } else {
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
    value = static_cast<std::int64_t>(magnitude);
  }
  return negative ? -value : value;
}

}  // namespace

int FuzzDoorNumber(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int value = ParseDoorNumber(text);
  // Of a number only the low 16 bits count; what is not one gives 0.
  const std::optional<std::int64_t> reference = ReferenceNumber(text);
  const int expected =
      reference ? static_cast<std::int16_t>(static_cast<std::uint16_t>(*reference & 0xFFFF)) : 0;
  FUZZ_CHECK(value == expected);
  if (value >= 1 && value <= 999) FUZZ_CHECK(ParseDoorNumber(std::to_string(value)) == value);
  return 0;
}

}  // namespace doortally::fuzz
