// The VT writer: turns the console's 80 x 25 cells into the bytes that show
// them on an xterm-class terminal, in UTF-8 or, for a PC-ANSI terminal, as
// the CP437 bytes themselves. It remembers the last frame it sent
// and sends only what changed: the changed cells, a cursor move (CUP) where
// the next change is not where the cursor already is, and an SGR only where
// the attribute changes. Pure: it writes nothing itself.
//
// Coordinates are x (column) first, then y (row), 1-based, on the screen; the
// screen sits at the terminal's top-left corner.
#pragma once

#include <string>
#include <string_view>

#include "console/charset.h"
#include "console/console.h"

namespace doortally {

struct VtOutputTables;  // a charset's glyphs and SGR strings, built once

class VtWriter {
 public:
  explicit VtWriter(Charset charset = Charset::kUtf8);

  // Appends to `out` the bytes that bring the terminal from the last frame to
  // this one and put the cursor at the given cell. A cursor outside the
  // screen is hidden. The first frame, and the first after Invalidate(),
  // clears the terminal and paints every cell.
  void AppendFrame(std::string& out, const ScreenBuffer& screen, int cursor_column, int cursor_row);
  std::string Frame(const ScreenBuffer& screen, int cursor_column, int cursor_row);

  // The terminal no longer shows the last frame (resized, or used for
  // something else): the next frame is a full repaint.
  void Invalidate();

 private:
  void AppendGlyph(std::string& out, std::uint8_t byte) const;
  void MoveTo(std::string& out, const ScreenBuffer& screen, int column, int row);

  int ColumnAfterWriting(int column) const;

  Charset charset_;
  const VtOutputTables* tables_;
  ScreenBuffer shown_{};     // the cells on the terminal, when known_
  bool known_ = false;       // false: the terminal's contents are unknown
  int sgr_attr_ = -1;        // attribute the terminal's SGR state draws in
  int at_column_ = 0;        // the terminal's cursor, 0 when unknown; column
  int at_row_ = 0;           // 81 once a row's last cell was written
  int cursor_visible_ = -1;  // 1 shown, 0 hidden, -1 unknown
};

// Sent once when DoorTally takes the terminal: the alternate screen, and no
// autowrap, so writing the last cell of a row (or of the screen) never wraps
// or scrolls.
inline constexpr std::string_view kVtEnter = "\x1b[?1049h\x1b[?7l";
// Gives the terminal back: default colours, autowrap, visible cursor, the
// normal screen.
inline constexpr std::string_view kVtLeave = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// The screen shown instead of DoorTally's while the terminal is smaller than
// 80 x 25: a short request to enlarge it and the keys that leave meanwhile,
// fitted to the columns and rows there are.
std::string SmallTerminalNotice(int columns, int rows);

}  // namespace doortally
