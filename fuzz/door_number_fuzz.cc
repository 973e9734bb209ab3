#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "shell/door_number.h"

namespace doortally::fuzz {

int FuzzDoorNumber(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int value = ParseDoorNumber(text);
  // Whatever the text, the result is a 16-bit value and plain decimal
  // numbers of the door range convert to themselves.
  FUZZ_CHECK(value >= -32768 && value <= 32767);
  if (value >= 1 && value <= 999) FUZZ_CHECK(ParseDoorNumber(std::to_string(value)) == value);
  return 0;
}

}  // namespace doortally::fuzz
