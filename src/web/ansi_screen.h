// An ANSI bulletin as a caller's terminal draws it: a grid of 80 columns
// that grows downward as the text goes, each cell a CP437 byte and its
// colours. Rows and columns count from 0 here; escape sequences count from 1.
//
// The sequences are those ANSI art uses (ANSI.SYS's set): SGR colours, the
// cursor moves up, down, forward and back, position, save and restore, and
// erase in display and in line. A line that fills column 80 wraps before
// its next character or forward move, not at once, so an 80-column line
// ended by CR LF takes one row (as bulletin templates have it) while a
// forward move after a full row skips blanks in the next (as art drawn for
// DOS has it). Ctrl-Z ends the text: what follows it (a SAUCE record) is no
// part of the picture. Anything else is passed over.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace doortally {

inline constexpr int kScreenColumns = 80;
// The page grows no longer than this, whatever row a sequence names, so a
// bulletin of any bytes takes bounded memory; a bulletin of 999 doors under
// an eleven-line template still fits.
inline constexpr int kScreenMaxRows = 100'000;

// Colours as SGR numbers them: 0 black, 1 red, 2 green, 3 yellow (brown),
// 4 blue, 5 magenta, 6 cyan, 7 white (grey); a foreground of 8 and more is
// the bright one, as bold shows it.
struct CellColours {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;

  bool operator==(const CellColours&) const = default;
};

struct ScreenCell {
  std::uint8_t glyph = ' ';
  CellColours colours;

  // True when the cell shows nothing but its background.
  bool IsBlank() const { return glyph == ' ' || glyph == 0x00 || glyph == 0xFF; }
};

// The grid left once all of `ansi` is drawn, row after row, kScreenColumns
// cells each: every row the text or an erase reached, down to the last one
// that shows anything (a blank on a black background shows nothing).
std::vector<ScreenCell> DrawAnsi(std::string_view ansi);

}  // namespace doortally
