#include "text/text_fields.h"

#include <charconv>

namespace doortally {
namespace {

// The decimal digits of a value, built on the stack: the bulletin makes five
// fields for each of up to 999 doors, so no field allocates.
template <typename Number>
Text Decimal(Number value) {
  char digits[8];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  return Text(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
}

Text WithZeros(std::size_t zeros, std::int16_t value) {
  Text result;
  result.Append(zeros, '0');
  result.Append(IntToText(value).view());
  return result;
}

}  // namespace

Text UpCaseText(std::string_view text) {
  Text result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    const char c = result[i];
    if (c >= 'a' && c <= 'z') result.Set(i, static_cast<char>(c - ('a' - 'A')));
  }
  return result;
}

Text IntToText(std::int16_t value) { return Decimal(value); }

Text WordToText(std::uint16_t value) { return Decimal(value); }

Text PadRight(std::string_view text, std::uint8_t n) {
  Text result(text);
  if (text.size() <= n) result.Append(n - text.size() + 1, ' ');
  return result;
}

Text ZeroPad3(std::int16_t value) {
  return WithZeros(value < 10 ? 2 : value < 100 ? 1 : 0, value);
}

Text ZeroPad2(std::int16_t value) { return WithZeros(value < 10 ? 1 : 0, value); }

}  // namespace doortally
