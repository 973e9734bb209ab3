// The one-line input field of the editor's name-entry pop-up: cursor keys,
// overwrite and insert typing, Backspace and Del, and four keys that end the
// editing. Drawn with the console's text output in the coordinates of the
// active window (x first, 1-based); keys come from ReadKeystroke.
#pragma once

#include <cstdint>

#include "text/short_string.h"

namespace doortally {

// Edits `initial_text` in a field of `width` cells at (column, row) of the
// active window until Esc, Enter, Up or Down; returns the text in upper case
// whichever of them ended it, and sets `exit_code` to 27, 13, 72 or 80 (48
// meanwhile). A typed character below 32 or 127 is ignored; the initial
// text's bytes stay as they are. Leaves CurrentAttr at 0x00.
Text EditField(std::uint8_t column, std::uint8_t row, std::uint8_t width, Text initial_text,
               std::uint8_t& exit_code);

}  // namespace doortally
