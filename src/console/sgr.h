// PC text attributes as ECMA-48 SGR sequences. The PC numbers its colours
// blue = 1, green = 2, red = 4; ANSI numbers them red = 1, green = 2,
// blue = 4, so red and blue swap on the way.
#pragma once

#include <cstdint>
#include <string>

namespace doortally {

// Light grey on black: shown as the terminal's own default colours.
inline constexpr std::uint8_t kDefaultAttr = 0x07;

// A full SGR sequence that sets every colour of the attribute from the
// terminal's defaults ("ESC[0m" alone for kDefaultAttr).
std::string SgrForAttr(std::uint8_t attr);

}  // namespace doortally
