// PC text attributes as ECMA-48 SGR sequences. The PC numbers its colours
// blue = 1, green = 2, red = 4; ANSI numbers them red = 1, green = 2,
// blue = 4, so red and blue swap on the way.
#pragma once

#include <cstdint>
#include <string>

#include "console/charset.h"

namespace doortally {

// Light grey on black: shown as the terminal's own default colours.
inline constexpr std::uint8_t kDefaultAttr = 0x07;

// A full SGR sequence that sets every colour of the attribute from the
// terminal's defaults ("ESC[0m" alone for kDefaultAttr). A bright foreground
// is SGR 90-97 on a UTF-8 terminal and bold with the base colour on a
// PC-ANSI one, which knows no other; the blink bit is SGR 5 on both.
std::string SgrForAttr(std::uint8_t attr, Charset charset);

}  // namespace doortally
