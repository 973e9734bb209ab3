// The text console as DoorTally's other layers see it: an 80 x 25 grid of
// (character, attribute) cells, the current attribute, an active window and a
// cursor. This file is plain data and text output onto it; showing the cells
// on a real terminal is the terminal back end's job.
//
// The console's operations take x (column) first, then y (row), 1-based;
// cursor positions are relative to the active window's top-left corner. Cells
// are addressed by CellAt, whose Row and Column cannot be swapped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace doortally {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::size_t kScreenCells = kScreenColumns * kScreenRows;

// A character cell: the CP437 character byte, then its attribute byte, as the
// PC's video memory holds them.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A screen row and a screen column, 1-based. Each is a type of its own, made
// explicitly, so that a cell address cannot be written the wrong way round.
struct Row {
  constexpr explicit Row(int row) : value(row) {}
  int value;
};
struct Column {
  constexpr explicit Column(int column) : value(column) {}
  int value;
};

// Row-major cells, 4000 bytes, top row first. A value-initialised screen is
// blank in light grey on black.
using ScreenBuffer = std::array<Cell, kScreenCells>;
static_assert(sizeof(ScreenBuffer) == kScreenCells * 2);

// The cell's place in a ScreenBuffer: the one statement of the layout. Off
// the screen it is negative or past the end, for callers that test it.
constexpr std::ptrdiff_t CellIndex(Row row, Column column) {
  return static_cast<std::ptrdiff_t>(row.value - 1) * kScreenColumns + (column.value - 1);
}
// The cell at (row, column), which must be on the screen.
inline Cell& CellAt(ScreenBuffer& screen, Row row, Column column) {
  return screen[static_cast<std::size_t>(CellIndex(row, column))];
}
inline const Cell& CellAt(const ScreenBuffer& screen, Row row, Column column) {
  return screen[static_cast<std::size_t>(CellIndex(row, column))];
}

// Left column, top row, right column, bottom row, in screen coordinates.
struct ConsoleWindow {
  int left = 1;
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenRows;
};

// All console state of the run, in one place so tests can reset it.
struct ConsoleState {
  ScreenBuffer screen{};        // what the user sees
  std::uint8_t attr = 0x07;     // CurrentAttr: light grey on black, the PC's default
  ConsoleWindow window;         // active window
  int cursor_x = 1;             // cursor column within the active window
  int cursor_y = 1;             // cursor row within the active window
};

ConsoleState& Console();
// Blank screen in attribute 0x07, whole-screen window, cursor at 1,1.
void ResetConsole();

ScreenBuffer& Screen();
std::uint8_t CurrentAttr();
void SetCurrentAttr(std::uint8_t attr);
// Foreground c (0..15 clears blink; above 15: c mod 16 and blink); background kept.
void SetTextColor(int color);
// Bits 4..6 become c mod 8; the foreground and blink stay.
void SetTextBackground(int color);
// Makes the rectangle the active window, cursor at its top-left corner.
void SetWindow(int left, int top, int right, int bottom);
void ClearScreen();
void GotoXY(int x, int y);
int WhereX();
int WhereY();
// CR, LF and BS move the cursor; other bytes are drawn. Wraps at the window's
// right edge and scrolls the window at its bottom.
void WriteText(std::string_view text);

}  // namespace doortally
