// Cell-level access to the console's ScreenBuffer for the window stack: write,
// fill, recolour, save and restore rectangles of cells without going through
// the console's cursor, active window or CurrentAttr.
//
// All functions in this file take the row before the column, 1-based screen
// coordinates, and rectangles as row, column, height, width. Nothing is ever
// written outside the 4000-byte cell array: cells that fall off the screen are
// skipped, whatever the arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

namespace doortally {

struct VideoInfo {
  int Columns = kScreenColumns;   // cells per screen row
  ScreenBuffer* Cells = nullptr;  // the array that the user sees
};

VideoInfo GetVideoInfo();

bool OnScreen(Row row, Column col);
// Byte offset of (row, col) in the 4000-byte cell array, as PutCell takes it;
// negative or past the end when the cell is off the screen.
std::ptrdiff_t CellOffset(Row row, Column col);

// Consecutive cells from (row, col) on; a text that runs past the end of a
// screen row continues at the start of the next one.
void WriteStringAt(int row, int col, std::string_view text, std::uint8_t attr);
void FillRect(int row, int col, int height, int width, std::uint8_t ch, std::uint8_t attr);
// Changes attributes only; the characters stay.
void SetRectAttr(int row, int col, int height, int width, std::uint8_t attr);
// The rectangle's rows, top first, width * 2 bytes each. Cells off the screen
// save as zero bytes and are not restored; only as much of `buffer` as it
// holds is used.
void SaveRect(int row, int col, int height, int width, std::span<std::uint8_t> buffer);
void RestoreRect(int row, int col, int height, int width, std::span<const std::uint8_t> buffer);
// One cell at a byte offset of the cell array (even: cells are two bytes); an
// offset off the array, or inside a cell, is ignored.
void PutCell(std::ptrdiff_t offset, Cell cell);

}  // namespace doortally
