// The stack of framed pop-up windows drawn over the console's screen. Opening
// a window saves the cells it and its shadow will cover, draws its frame and
// blank interior (optionally growing out of its centre), casts its shadow and
// makes the interior the console's active window. Closing puts the cells back
// and returns to the window below, or to the whole screen.
//
// Coordinates are screen rows and columns, 1-based, row first (the cell layer's
// convention), except the saved cursor, which is the console's x and y.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

namespace doortally {

inline constexpr int kMaxOpenWindows = 30;

struct WindowRecord {
  int Row = 0;         // frame's top line
  int Height = 0;      // both frame lines included
  int Col = 0;         // frame's left edge
  int Width = 0;       // both frame columns included
  int WindowAttr = 0;  // interior, and CurrentAttr while on top
  int FrameAttr = 0;
  int Style = 0;       // 0..16
  int ShadowCode = 0;  // 0 none; odd left, even right (table in the .cc)
  int SavedX = 0;      // console cursor when the next window opened over this one
  int SavedY = 0;
};

// What an open window covers, kept for its closing: its save buffer and
// the rectangle it was taken from. The rectangle is the window and its
// shadow's side, cut to the screen, so the buffer holds exactly the cells
// saved.
struct SavedArea {
  int Row = 0;
  int Col = 0;
  int Height = 0;
  int Width = 0;
  std::vector<std::uint8_t> Cells;  // rows top first, character and attribute per cell
};

struct WindowStackState {
  std::array<WindowRecord, kMaxOpenWindows + 1> Records{};   // 0 is the whole screen
  std::array<SavedArea, kMaxOpenWindows + 1> SaveBuffers{};  // 0 unused
  int TopIndex = 0;  // open windows, and the top record's number
  // ExplodeDelay: the pause after each growth step shown. At most 13 steps
  // (the whole screen), so a window grows in well under a tenth of a second.
  std::chrono::microseconds ExplodeDelay{3000};
};

WindowStackState& WindowStack();
// Empties the stack and frees every save buffer, without touching the console.
void ResetWindowStack();

// Takes the console's current attribute and cursor as the base of the stack.
void InitWindows();
// The window that OpenWindow opens, named field by field at the call:
//   OpenWindow({.row = 5, .col = 5, .height = 3, .width = 70, ...});
struct WindowShape {
  int row = 1;          // frame's top line
  int col = 1;          // frame's left edge
  int height = 3;       // both frame lines included
  int width = 3;        // both frame columns included
  int window_attr = 0;  // interior, and CurrentAttr while the window is on top
  int frame_attr = 0;
  int style = 0;  // 0..16
  int shadow_attr = 0;
  int shadow_code = 0;   // 0 none; odd left, even right (table in the .cc)
  bool explode = false;  // grow the window out of its centre
};

// A 31st window is refused with error 203, before anything changes.
void OpenWindow(const WindowShape& shape);
// position 1..3 top left/centre/right, 4..6 the same on the bottom line.
void WindowTitle(int position, int attr, std::string_view text);
// With no window open, does nothing.
void CloseWindow();
std::uint8_t MakeAttr(int fore, int back);

// The frame of `style` around rows top..bottom, columns left..right, and the
// interior blanked in interior_attr.
void DrawWindowFrame(int top, int left, int bottom, int right, int style, std::uint8_t frame_attr,
                     std::uint8_t interior_attr);

}  // namespace doortally
