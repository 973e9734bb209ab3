/*
 * Reads a setting from the environment on each call and turns it into a typed value, keeping
 * nothing between calls, so the functions can be called in any order. A refused value is thrown as
 * a BadSetting. That type has no base class, so a handler must name it: one for std::exception
 * would not catch it.
 */
#include "shell/settings.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace doortally {

CallerChoice CallerSetting() {
  const char* value = std::getenv(kCallerSetting);
  // Empty counts as unset, as a wrapper's `DOORTALLY_CALLER=$MODE` gives it.
  if (value == nullptr || *value == '\0') return CallerChoice::kBoardDefault;
  const std::string_view text = value;
  // Compared byte for byte, so "Real" or "real" with a trailing blank is refused.
  if (text == "handle") return CallerChoice::kHandle;
  if (text == "real") return CallerChoice::kRealName;
  throw BadSetting{std::string(kCallerSetting) + " MUST BE UNSET, handle OR real"};
}

DisplayCodes CodesSetting() {
  const char* value = std::getenv(kCodesSetting);
  if (value == nullptr || *value == '\0') return DisplayCodes::kNone;
  const std::string_view text = value;
  if (text == "none") return DisplayCodes::kNone;
  if (text == "synchronet") return DisplayCodes::kSynchronet;
  if (text == "pipe") return DisplayCodes::kPipe;
  throw BadSetting{std::string(kCodesSetting) + " MUST BE UNSET, none, synchronet OR pipe"};
}

std::optional<long long> SecondsSetting() {
  const char* value = std::getenv(kSecondsSetting);
  if (value == nullptr || *value == '\0') return std::nullopt;
  const std::string_view text = value;
  long long seconds = 0;
  // Digits only: from_chars alone would take a sign.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // front() is valid because an empty value has already returned. "90" passes, "90s" stops short
  // of the end, and a number too large for long long sets error.
  if (text.front() < '0' || text.front() > '9' || error != std::errc() ||
      end != text.data() + text.size()) {
    throw BadSetting{std::string(kSecondsSetting) + " MUST BE UNSET OR A WHOLE NUMBER OF SECONDS"};
  }
  return seconds;
}

Charset CharsetSetting() {
  // Either variable may be unset, and a null pointer is then passed on for it.
  const std::optional<Charset> charset =
      ChosenCharset(std::getenv(kCharsetSetting), std::getenv("TERM"));
  if (!charset) throw BadSetting{std::string(kCharsetSetting) + " MUST BE UNSET, cp437 OR utf-8"};
  return *charset;
}

}  // namespace doortally
