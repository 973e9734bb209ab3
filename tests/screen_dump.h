// Screens as text, so a test compares what the user would see: a rectangle
// of cells (row, column, height, width; 1-based, row first) rendered as UTF-8
// lines of CP437 glyphs, and separately as lines of two-digit hex attributes.
#pragma once

#include <cstdio>
#include <string>

#include "console/console.h"
#include "text/cp437.h"

namespace doortally::testing {

inline std::size_t DumpOffset(int row, int col) {
  return static_cast<std::size_t>(((row - 1) * kScreenColumns + (col - 1)) * 2);
}

// Lines joined by '\n', each the glyphs of one row of the rectangle.
inline std::string ScreenText(const ScreenBuffer& screen, int row, int col, int height, int width) {
  std::string out;
  for (int r = row; r < row + height; ++r) {
    if (r > row) out += '\n';
    for (int c = col; c < col + width; ++c)
      AppendUtf8(out, Cp437ToUnicode(screen[DumpOffset(r, c)]));
  }
  return out;
}

// Lines joined by '\n', each the attributes of one row as hex pairs.
inline std::string ScreenAttrs(const ScreenBuffer& screen, int row, int col, int height,
                               int width) {
  std::string out;
  for (int r = row; r < row + height; ++r) {
    if (r > row) out += '\n';
    for (int c = col; c < col + width; ++c) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", screen[DumpOffset(r, c) + 1]);
      out += hex;
    }
  }
  return out;
}

inline std::string RowText(const ScreenBuffer& screen, int row, int col, int width) {
  return ScreenText(screen, row, col, 1, width);
}
inline std::string RowAttrs(const ScreenBuffer& screen, int row, int col, int width) {
  return ScreenAttrs(screen, row, col, 1, width);
}

inline std::uint8_t CharAt(const ScreenBuffer& screen, int row, int col) {
  return screen[DumpOffset(row, col)];
}
inline std::uint8_t AttrAt(const ScreenBuffer& screen, int row, int col) {
  return screen[DumpOffset(row, col) + 1];
}

}  // namespace doortally::testing
