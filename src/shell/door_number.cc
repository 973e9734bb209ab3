/*
 * Strips the sign and the base prefix first, gathers the digits in 64 bits under a 32-bit limit,
 * then applies the sign and keeps the low 16 bits.
 */
#include "shell/door_number.h"

namespace doortally {
namespace {

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::int16_t ParseDoorNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  // Decimal must fit a signed 32-bit value; hexadecimal may use all 32 bits,
  // read as two's complement.
  const std::int64_t limit = base == 10 ? (negative ? 2147483648LL : 2147483647LL) : 0xFFFFFFFFLL;
  std::int64_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return 0;
    value = value * base + digit;
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit) return 0;
  }
  if (base == 16) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  if (negative) value = -value;
  // 65543 gives 7 and "$FFFF" gives -1; 65536 gives 0, the same result as text that is no number.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

}  // namespace doortally
