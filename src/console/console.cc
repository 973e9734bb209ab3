/*
 * Keeps the whole text console in one static state and changes only that memory. WriteText feeds
 * bytes to PutCharacter, which draws in the current attribute and leaves line ends to LineFeed,
 * which scrolls once the cursor is on the window's last row. The cursor is window-relative, so
 * PutCharacter adds the window's corner.
 */
#include "console/console.h"

#include <algorithm>

namespace doortally {
namespace {

ConsoleState state;

int WindowWidth() { return state.window.right - state.window.left + 1; }
int WindowHeight() { return state.window.bottom - state.window.top + 1; }

void FillWindowRow(int row, std::uint8_t attr) {
  for (int column = state.window.left; column <= state.window.right; ++column) {
    CellAt(state.screen, Row(row), Column(column)) = Cell{' ', attr};
  }
}

void ScrollWindowUp() {
  const ConsoleWindow& w = state.window;
  // Goes from the top down so that each row is read before it is overwritten; a one-row window is
  // just blanked.
  for (int row = w.top; row < w.bottom; ++row) {
    const Cell* below = &CellAt(state.screen, Row(row + 1), Column(w.left));
    std::copy(below, below + WindowWidth(), &CellAt(state.screen, Row(row), Column(w.left)));
  }
  FillWindowRow(w.bottom, state.attr);
}

void LineFeed() {
  if (state.cursor_y < WindowHeight()) {
    ++state.cursor_y;
  } else {
    ScrollWindowUp();
  }
}

void PutCharacter(std::uint8_t ch) {
  switch (ch) {
    case '\r':
      state.cursor_x = 1;
      return;
    case '\n':
      LineFeed();
      return;
    case '\b':
      if (state.cursor_x > 1) --state.cursor_x;
      return;
    default:
      break;
  }
  CellAt(state.screen, Row(state.window.top + state.cursor_y - 1),
         Column(state.window.left + state.cursor_x - 1)) = Cell{ch, state.attr};
  // Wraps as soon as the last column is filled: a character drawn at 80,25 of a full-screen window
  // scrolls it and leaves the cursor at 1,25.
  if (++state.cursor_x > WindowWidth()) {
    state.cursor_x = 1;
    LineFeed();
  }
}

}  // namespace

ConsoleState& Console() { return state; }

void ResetConsole() { state = ConsoleState{}; }

ScreenBuffer& Screen() { return state.screen; }
std::uint8_t CurrentAttr() { return state.attr; }
void SetCurrentAttr(std::uint8_t attr) { state.attr = attr; }

void SetTextColor(int color) {
  // The mask drops the old blink too: color 20 on attribute 0x17 gives 0x94, red on the kept blue,
  // blinking.
  std::uint8_t attr = state.attr & 0x70;
  attr |= static_cast<std::uint8_t>(color & 0x0F);
  if (color > 15) attr |= 0x80;
  state.attr = attr;
}

void SetTextBackground(int color) {
  state.attr = static_cast<std::uint8_t>((state.attr & 0x8F) | ((color & 0x07) << 4));
}

void SetWindow(int left, int top, int right, int bottom) {
  // Left and top come first, being the lower bounds for right and bottom: left 50 with right 10
  // gives a one-column window at 50.
  left = std::clamp(left, 1, kScreenColumns);
  right = std::clamp(right, left, kScreenColumns);
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, top, kScreenRows);
  state.window = {left, top, right, bottom};
  state.cursor_x = 1;
  state.cursor_y = 1;
}

void ClearScreen() {
  for (int row = state.window.top; row <= state.window.bottom; ++row) FillWindowRow(row, state.attr);
  state.cursor_x = 1;
  state.cursor_y = 1;
}

void GotoXY(int x, int y) {
  // A position outside the window is ignored, as the PC console does.
  if (x < 1 || y < 1 || x > WindowWidth() || y > WindowHeight()) return;
  state.cursor_x = x;
  state.cursor_y = y;
}

int WhereX() { return state.cursor_x; }
int WhereY() { return state.cursor_y; }

void WriteText(std::string_view text) {
  for (char c : text) PutCharacter(static_cast<std::uint8_t>(c));
}

}  // namespace doortally
