// Screens as text, so a test compares what the user would see: a rectangle
// of cells (row, column, height, width; 1-based, row first) rendered as UTF-8
// lines of CP437 glyphs, and separately as lines of two-digit hex attributes.
#pragma once

#include <cstdio>
#include <string>

#include "console/console.h"
#include "text/cp437.h"

namespace doortally::testing {

// Lines joined by '\n', each the glyphs of one row of the rectangle.
inline std::string ScreenText(const ScreenBuffer& screen, int row, int col, int height, int width) {
  std::string out;
  for (int r = row; r < row + height; ++r) {
    if (r > row) out += '\n';
    for (int c = col; c < col + width; ++c)
      AppendUtf8(out, Cp437ToUnicode(CellAt(screen, Row(r), Column(c)).ch));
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
      std::snprintf(hex, sizeof hex, "%02X", CellAt(screen, Row(r), Column(c)).attr);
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

}  // namespace doortally::testing
