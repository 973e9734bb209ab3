// The door number of the command line, converted as boards have always
// written it: an optional sign, then decimal digits or '$' and hexadecimal
// digits. Text that is not wholly such a number, or a number beyond 32 bits,
// gives 0; of any other number only the low 16 bits count.
#pragma once

#include <cstdint>
#include <string_view>

namespace doortally {

std::int16_t ParseDoorNumber(std::string_view text);

}  // namespace doortally
