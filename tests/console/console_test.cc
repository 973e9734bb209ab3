// The console's text output: what a write leaves in the active window's
// cells, and where it leaves the cursor.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "screen_dump.h"

namespace doortally {
namespace {

// Every case runs in the window of columns 11..13, rows 5..6 (3 x 2), on a
// screen of dots, so a write that leaves the window shows in the ring of
// cells around it. The window is cleared in 0x07 first; then the attribute
// is set (start_attr, then SetTextColor and SetTextBackground unless -1),
// the cursor moved (GotoXY unless 0) and the text written.
struct Case {
  const char* what;
  std::uint8_t start_attr;
  int color;
  int background;
  int goto_x, goto_y;
  std::string_view text;
  const char* cells;  // rows 4..7, columns 10..14
  std::uint8_t attr;  // CurrentAttr afterwards, and that of the first cell written
  int cursor_x, cursor_y;
};

const Case kCases[] = {
    {"a row fills and the text goes on in the next", 0x07, -1, -1, 0, 0, "ABCD",
     ".....\n.ABC.\n.D  .\n.....", 0x07, 2, 2},
    {"writing the last cell moves to the next row", 0x07, -1, -1, 0, 0, "ABC",
     ".....\n.ABC.\n.   .\n.....", 0x07, 1, 2},
    {"a line feed at the bottom scrolls the window up", 0x07, -1, -1, 0, 0, "AB\r\nCD\r\nEF",
     ".....\n.CD .\n.EF .\n.....", 0x07, 3, 2},
    {"a full last row scrolls too", 0x07, -1, -1, 0, 0, "ABCDEFG", ".....\n.DEF.\n.G  .\n.....",
     0x07, 2, 2},
    {"carriage return goes to the left column", 0x07, -1, -1, 0, 0, "AB\rC",
     ".....\n.CB .\n.   .\n.....", 0x07, 2, 1},
    {"backspace steps back one column, never past the left", 0x07, -1, -1, 0, 0, "\bAB\b\bC",
     ".....\n.CB .\n.   .\n.....", 0x07, 2, 1},
    {"GotoXY inside the window", 0x07, -1, -1, 2, 2, "A", ".....\n.   .\n. A .\n.....", 0x07, 3, 2},
    {"GotoXY to the window's last column", 0x07, -1, -1, 3, 1, "A", ".....\n.  A.\n.   .\n.....",
     0x07, 1, 2},
    {"GotoXY past the window's right edge is ignored", 0x07, -1, -1, 4, 1, "A",
     ".....\n.A  .\n.   .\n.....", 0x07, 2, 1},
    {"GotoXY below the window is ignored", 0x07, -1, -1, 1, 3, "A", ".....\n.A  .\n.   .\n.....",
     0x07, 2, 1},
    {"GotoXY to column 0 is ignored", 0x07, -1, -1, 0, 2, "A", ".....\n.A  .\n.   .\n.....", 0x07,
     2, 1},
    {"a colour above 15 blinks and keeps the background", 0x17, 30, -1, 0, 0, "A",
     ".....\n.A  .\n.   .\n.....", 0x9E, 2, 1},
    {"a colour up to 15 clears the blink", 0x9E, 4, -1, 0, 0, "A", ".....\n.A  .\n.   .\n.....",
     0x14, 2, 1},
    {"a background keeps the blink and the foreground", 0x8E, -1, 9, 0, 0, "A",
     ".....\n.A  .\n.   .\n.....", 0x9E, 2, 1},
};

TEST(ConsoleTest, TextOutputInAWindow) {
  for (const Case& c : kCases) {
    ResetConsole();
    Screen().fill(Cell{'.', 0x07});
    SetWindow(11, 5, 13, 6);
    ClearScreen();
    SetCurrentAttr(c.start_attr);
    if (c.color >= 0) SetTextColor(c.color);
    if (c.background >= 0) SetTextBackground(c.background);
    if (c.goto_x != 0 || c.goto_y != 0) GotoXY(c.goto_x, c.goto_y);
    const int first_x = WhereX(), first_y = WhereY();
    WriteText(c.text);

    EXPECT_EQ(testing::ScreenText(Screen(), 4, 10, 4, 5), c.cells) << c.what;
    EXPECT_EQ(CurrentAttr(), c.attr) << c.what;
    if (c.text.find_first_of("\r\n\b") == std::string_view::npos) {
      EXPECT_EQ(CellAt(Screen(), Row(4 + first_y), Column(10 + first_x)).attr, c.attr) << c.what;
    }
    EXPECT_EQ(WhereX(), c.cursor_x) << c.what;
    EXPECT_EQ(WhereY(), c.cursor_y) << c.what;
  }
}

// A scroll moves characters and attributes alike and blanks the new bottom
// row in the current attribute; nothing outside the window moves.
TEST(ConsoleTest, ScrollingMovesCellsAndBlanksTheBottomRowInTheCurrentAttribute) {
  ResetConsole();
  Screen().fill(Cell{'.', 0x07});
  SetWindow(11, 5, 13, 6);
  SetCurrentAttr(0x1E);
  ClearScreen();
  GotoXY(1, 2);
  WriteText("AB");
  SetCurrentAttr(0x4F);
  WriteText("\r\n");
  EXPECT_EQ(testing::ScreenText(Screen(), 4, 10, 4, 5), ".....\n.AB .\n.   .\n.....");
  EXPECT_EQ(testing::ScreenAttrs(Screen(), 4, 10, 4, 5),
            "0707070707\n071E1E1E07\n074F4F4F07\n0707070707");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

}  // namespace
}  // namespace doortally
