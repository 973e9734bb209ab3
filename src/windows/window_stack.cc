#include "windows/window_stack.h"

#include <algorithm>
#include <cstddef>
#include <thread>

#include "console/console.h"
#include "console/keyboard.h"
#include "files/run_error.h"
#include "windows/screen_access.h"

namespace doortally {
namespace {

struct FrameStyle {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, vertical, horizontal;
};

constexpr std::array<FrameStyle, 17> kFrameStyles = {{
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // 0: blanks in the frame attribute
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},  // 1: single
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},  // 2: double
    {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD},  // 3: single vertical, double horizontal
    {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4},  // 4: double vertical, single horizontal
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},  // 5: solid block
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},  // 6: light shade
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},  // 7: medium shade
    {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},  // 8: dark shade
    {0xC2, 0xC2, 0xC0, 0xD9, 0xB3, 0xC4},  // 9..12: 1..4 hanging from a line above
    {0xCB, 0xCB, 0xC8, 0xBC, 0xBA, 0xCD},
    {0xD1, 0xD1, 0xD4, 0xBE, 0xB3, 0xCD},
    {0xD2, 0xD2, 0xD3, 0xBD, 0xBA, 0xC4},
    {0xC3, 0xB4, 0xC0, 0xD9, 0xB3, 0xC4},  // 13..16: 1..4 joined to a box above
    {0xCC, 0xB9, 0xC8, 0xBC, 0xBA, 0xCD},
    {0xC6, 0xB5, 0xD4, 0xBE, 0xB3, 0xCD},
    {0xC7, 0xB6, 0xD3, 0xBD, 0xBA, 0xC4},
}};

// The shadow's character by code 0..10; 0 leaves the character (codes 1 and 2
// change only the attribute, code 0 draws no shadow at all).
constexpr std::array<std::uint8_t, 11> kShadowChars = {0,    0,    0,    0xDB, 0xDB, 0xB0,
                                                       0xB0, 0xB1, 0xB1, 0xB2, 0xB2};

WindowStackState stack;

std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Halving that rounds down for negative values too, as an arithmetic shift does.
int HalfDown(int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

// Outside 0..16 there is no style; such a window gets a frame of blanks.
const FrameStyle& StyleOf(int style) {
  return kFrameStyles[static_cast<std::size_t>(style >= 0 && style <= 16 ? style : 0)];
}

// The window's rectangle and, with a shadow, one row below and two columns on
// the shadow's side (odd codes left, even codes right; any nonzero code counts).
SavedArea SavedRectangleOf(const WindowRecord& w) {
  SavedArea area{w.Row, w.Col, w.Height, w.Width, {}};
  if (w.ShadowCode != 0) {
    area.Height += 1;
    area.Width += 2;
    if (w.ShadowCode % 2 != 0) area.Col -= 2;
  }
  // Cut to the screen: nothing off it is saved, so the buffer is no bigger
  // than the cells it holds.
  const long top = std::max<long>(area.Row, 1);
  const long left = std::max<long>(area.Col, 1);
  const long bottom = std::min<long>(long{area.Row} + area.Height - 1, kScreenRows);
  const long right = std::min<long>(long{area.Col} + area.Width - 1, kScreenColumns);
  if (bottom < top || right < left) return SavedArea{};
  area.Row = static_cast<int>(top);
  area.Col = static_cast<int>(left);
  area.Height = static_cast<int>(bottom - top + 1);
  area.Width = static_cast<int>(right - left + 1);
  area.Cells.resize(static_cast<std::size_t>(area.Height) * static_cast<std::size_t>(area.Width) *
                    2);
  return area;
}

// Frame cells go through PutCell by offset; a cell off the screen would wrap
// into a neighbouring row, so it is skipped here.
void PutFrameCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (OnScreen(Row(row), Column(col))) PutCell(CellOffset(Row(row), Column(col)), Cell{ch, attr});
}

// Each growing box is shown on the terminal as a frame of its own, with a short
// pause after it; with no terminal there is nobody to show it to, and no pause.
void Explode(const WindowRecord& w) {
  const int left = w.Col;
  const int right = w.Col + w.Width - 1;
  const int top = w.Row;
  const int bottom = w.Row + w.Height - 1;
  const int centre_x = right - HalfDown(right - left);
  const int centre_y = bottom - HalfDown(bottom - top);
  // The first box is 3 x 3 cells, cut to the window so a narrower window never
  // grows from outside its own saved cells.
  int box_left = std::max(centre_x - 1, left);
  int box_right = std::min(centre_x + 1, right);
  int box_top = std::max(centre_y - 1, top);
  int box_bottom = std::min(centre_y + 1, bottom);
  for (;;) {
    for (int step = 0; step < 3 && box_left > left; ++step) --box_left;
    for (int step = 0; step < 3 && box_right < right; ++step) ++box_right;
    if (box_top > top) --box_top;
    if (box_bottom < bottom) ++box_bottom;
    if (box_left <= left && box_right >= right && box_top <= top && box_bottom >= bottom) return;
    DrawWindowFrame(box_top, box_left, box_bottom, box_right, w.Style, LowByte(w.FrameAttr),
                    LowByte(w.WindowAttr));
    if (ShowScreen()) std::this_thread::sleep_for(stack.ExplodeDelay);
  }
}

void DrawShadow(const WindowRecord& w, std::uint8_t attr) {
  if (w.ShadowCode < 1 || w.ShadowCode > 10) return;
  const bool right_side = w.ShadowCode % 2 == 0;
  const int strip_col = right_side ? w.Col + w.Width : w.Col - 2;
  const int bottom_col = right_side ? w.Col + 2 : w.Col - 2;
  const int strip_height = w.Height - 1;
  const int bottom_row = w.Row + w.Height;
  const std::uint8_t ch = kShadowChars[static_cast<std::size_t>(w.ShadowCode)];
  if (w.ShadowCode <= 2) {
    SetRectAttr(w.Row + 1, strip_col, strip_height, 2, attr);
    SetRectAttr(bottom_row, bottom_col, 1, w.Width, attr);
  } else {
    FillRect(w.Row + 1, strip_col, strip_height, 2, ch, attr);
    FillRect(bottom_row, bottom_col, 1, w.Width, ch, attr);
  }
}

void SetWindowToInterior(const WindowRecord& w) {
  SetWindow(w.Col + 1, w.Row + 1, w.Col + w.Width - 2, w.Row + w.Height - 2);
}

}  // namespace

WindowStackState& WindowStack() { return stack; }

void ResetWindowStack() { stack = WindowStackState{}; }

void InitWindows() {
  ResetWindowStack();
  WindowRecord& base = stack.Records[0];
  base.Row = 1;
  base.Height = kScreenRows;
  base.Col = 1;
  base.Width = kScreenColumns;
  base.WindowAttr = CurrentAttr();
  base.SavedX = WhereX();
  base.SavedY = WhereY();
}

void OpenWindow(const WindowShape& shape) {
  // A full stack is refused before anything changes: better a clear error than
  // a window that a later close would mistake for another.
  if (stack.TopIndex >= kMaxOpenWindows) Raise(kHeapOverflow);
  const WindowRecord w{.Row = shape.row,
                       .Height = shape.height,
                       .Col = shape.col,
                       .Width = shape.width,
                       .WindowAttr = LowByte(shape.window_attr),
                       .FrameAttr = LowByte(shape.frame_attr),
                       .Style = shape.style,
                       .ShadowCode = shape.shadow_code};
  SavedArea area = SavedRectangleOf(w);  // may throw bad_alloc: nothing changed yet

  stack.Records[static_cast<std::size_t>(stack.TopIndex)].SavedX = WhereX();
  stack.Records[static_cast<std::size_t>(stack.TopIndex)].SavedY = WhereY();
  ++stack.TopIndex;
  stack.Records[static_cast<std::size_t>(stack.TopIndex)] = w;
  SaveRect(area.Row, area.Col, area.Height, area.Width, area.Cells);
  stack.SaveBuffers[static_cast<std::size_t>(stack.TopIndex)] = std::move(area);

  if (shape.explode) Explode(w);
  DrawWindowFrame(w.Row, w.Col, w.Row + w.Height - 1, w.Col + w.Width - 1, w.Style,
                  LowByte(w.FrameAttr), LowByte(w.WindowAttr));
  DrawShadow(w, LowByte(shape.shadow_attr));
  SetWindowToInterior(w);
  SetCurrentAttr(LowByte(w.WindowAttr));
  GotoXY(1, 1);
}

void DrawWindowFrame(int top, int left, int bottom, int right, int style, std::uint8_t frame_attr,
                     std::uint8_t interior_attr) {
  const FrameStyle& f = StyleOf(style);
  PutFrameCell(bottom, right, f.bottom_right, frame_attr);
  PutFrameCell(bottom, left, f.bottom_left, frame_attr);
  PutFrameCell(top, right, f.top_right, frame_attr);
  PutFrameCell(top, left, f.top_left, frame_attr);
  for (int c = left + 1; c <= right - 1; ++c) PutFrameCell(top, c, f.horizontal, frame_attr);
  for (int c = left + 1; c <= right - 1; ++c) PutFrameCell(bottom, c, f.horizontal, frame_attr);
  for (int r = top + 1; r <= bottom - 1; ++r) PutFrameCell(r, left, f.vertical, frame_attr);
  for (int r = top + 1; r <= bottom - 1; ++r) PutFrameCell(r, right, f.vertical, frame_attr);
  FillRect(top + 1, left + 1, bottom - top - 1, right - left - 1, ' ', interior_attr);
}

void WindowTitle(int position, int attr, std::string_view text) {
  const WindowRecord& w = stack.Records[static_cast<std::size_t>(stack.TopIndex)];
  text = text.substr(0, 255);
  const bool bottom_line = (position & 4) != 0;
  const int line = bottom_line ? w.Row + w.Height - 1 : w.Row;
  const int place = static_cast<std::int8_t>(position & 0xFF);
  const int centre = bottom_line ? 5 : 2;
  const int length = static_cast<int>(text.size());
  int column = w.Col + 2;
  if (place == centre) column = w.Col + HalfDown(w.Width) - length / 2;
  if (place > centre) column = w.Col + w.Width - length - 2;
  WriteStringAt(line, column, text, LowByte(attr));
}

void CloseWindow() {
  if (stack.TopIndex == 0) return;
  SavedArea& area = stack.SaveBuffers[static_cast<std::size_t>(stack.TopIndex)];
  RestoreRect(area.Row, area.Col, area.Height, area.Width, area.Cells);
  area = SavedArea{};
  --stack.TopIndex;
  const WindowRecord& below = stack.Records[static_cast<std::size_t>(stack.TopIndex)];
  if (stack.TopIndex == 0) {
    SetWindow(1, 1, kScreenColumns, kScreenRows);
  } else {
    SetWindowToInterior(below);
  }
  SetCurrentAttr(LowByte(below.WindowAttr));
  GotoXY(below.SavedX, below.SavedY);
}

std::uint8_t MakeAttr(int fore, int back) {
  int attr = (fore & 0x0F) | ((back & 0x07) << 4);
  if ((fore & 0x10) != 0) attr |= 0x80;
  return LowByte(attr);
}

}  // namespace doortally
