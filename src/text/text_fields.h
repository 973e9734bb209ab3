// The six text functions that make DoorTally's fixed-width fields: the
// bulletin's columns, the caller's name, the editor's list and entry field.
// Every result is a 255-character ShortString; longer results keep their
// first 255 characters.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/short_string.h"

namespace doortally {

// Letters a to z become capitals; every other byte, those above 127 too, stays.
Text UpCaseText(std::string_view text);
Text IntToText(std::int16_t value);
Text WordToText(std::uint16_t value);
// Blanks up to n + 1 characters in all: callers wanting width w pass w - 1.
// A text longer than n comes back unchanged, never cut.
Text PadRight(std::string_view text, std::uint8_t n);
Text ZeroPad3(std::int16_t value);
Text ZeroPad2(std::int16_t value);

}  // namespace doortally
