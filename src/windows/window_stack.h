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

// What an open window covers, kept for its closing. The rectangle is the
// window and its shadow's side, cut to the screen, so the buffer holds exactly
// the cells saved.
struct SavedArea {
  int row = 0;
  int col = 0;
  int height = 0;
  int width = 0;
  std::vector<std::uint8_t> cells;
};

struct WindowStackState {
  std::array<WindowRecord, kMaxOpenWindows + 1> records{};  // 0 is the whole screen
  std::array<SavedArea, kMaxOpenWindows + 1> saved{};       // 0 unused
  int top_index = 0;        // open windows, and the top record's number
  int explode_delay = 500;  // ExplodeDelay: busy-wait iterations per growth step
};

WindowStackState& WindowStack();
// Empties the stack and frees every save buffer, without touching the console.
void ResetWindowStack();

// Takes the console's current attribute and cursor as the base of the stack.
void InitWindows();
// A 31st window is refused with error 203, before anything changes.
void OpenWindow(int row, int col, int height, int width, int windowAttr, int frameAttr, int style,
                int shadowAttr, int shadowCode, int explode);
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
