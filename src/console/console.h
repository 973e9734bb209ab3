// The text console as DoorTally's other layers see it: an 80 x 25 grid of
// (character, attribute) cells, the current attribute, an active window and a
// cursor. This file is plain data and text output onto it; showing the cells
// on a real terminal is the terminal back end's job.
//
// Coordinates here are x (column) first, then y (row), 1-based; cursor
// positions are relative to the active window's top-left corner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace doortally {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::size_t kScreenBytes = kScreenColumns * kScreenRows * 2;

// Row-major cells, each a CP437 character byte followed by its attribute byte.
// The cell at column c, row r starts at byte 160 * (r - 1) + 2 * (c - 1).
using ScreenBuffer = std::array<std::uint8_t, kScreenBytes>;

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
void WriteLine(std::string_view text);

}  // namespace doortally
