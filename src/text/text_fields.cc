#include "text/text_fields.h"

#include <string>

namespace doortally {

Text UpCaseText(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return Text(result);
}

Text IntToText(std::int16_t value) { return Text(std::to_string(value)); }

Text WordToText(std::uint16_t value) { return Text(std::to_string(value)); }

Text PadRight(std::string_view text, std::uint8_t n) {
  std::string result(text);
  if (result.size() <= n) result.append(n - result.size() + 1, ' ');
  return Text(result);
}

Text ZeroPad3(std::int16_t value) {
  const std::string digits(IntToText(value).view());
  if (value < 10) return Text("00" + digits);
  if (value < 100) return Text("0" + digits);
  return Text(digits);
}

Text ZeroPad2(std::int16_t value) {
  const std::string digits(IntToText(value).view());
  if (value < 10) return Text("0" + digits);
  return Text(digits);
}

}  // namespace doortally
