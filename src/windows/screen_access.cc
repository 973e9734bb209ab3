#include "windows/screen_access.h"

#include <algorithm>

namespace doortally {
namespace {

// Calls visit(cell offset, index of the cell within the rectangle) for every
// cell of the rectangle that lies on the screen, rows top first. The index
// lets the save buffer keep the rectangle's full layout.
template <typename Visit>
void ForEachCell(int row, int col, int height, int width, Visit visit) {
  if (height <= 0 || width <= 0) return;
  const int first_row = std::max(row, 1);
  const int last_row = static_cast<int>(std::min<long>(long{row} + height - 1, kScreenRows));
  const int first_col = std::max(col, 1);
  const int last_col = static_cast<int>(std::min<long>(long{col} + width - 1, kScreenColumns));
  for (int r = first_row; r <= last_row; ++r) {
    for (int c = first_col; c <= last_col; ++c) {
      const std::size_t index =
          static_cast<std::size_t>(r - row) * static_cast<std::size_t>(width) +
          static_cast<std::size_t>(c - col);
      visit(static_cast<std::size_t>(CellOffset(r, c)), index);
    }
  }
}

}  // namespace

bool OnScreen(int row, int col) {
  return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenColumns;
}

VideoInfo GetVideoInfo() { return VideoInfo{kScreenColumns, &Screen()}; }

std::ptrdiff_t CellOffset(int row, int col) {
  return (static_cast<std::ptrdiff_t>(row - 1) * kScreenColumns + (col - 1)) * 2;
}

void WriteStringAt(int row, int col, std::string_view text, std::uint8_t attr) {
  std::ptrdiff_t offset = CellOffset(row, col);
  for (char ch : text) {
    PutCell(offset, Cell{static_cast<std::uint8_t>(ch), attr});
    offset += 2;
  }
}

void FillRect(int row, int col, int height, int width, std::uint8_t ch, std::uint8_t attr) {
  ScreenBuffer& cells = Screen();
  ForEachCell(row, col, height, width, [&](std::size_t at, std::size_t) {
    cells[at] = ch;
    cells[at + 1] = attr;
  });
}

void SetRectAttr(int row, int col, int height, int width, std::uint8_t attr) {
  ScreenBuffer& cells = Screen();
  ForEachCell(row, col, height, width, [&](std::size_t at, std::size_t) { cells[at + 1] = attr; });
}

void SaveRect(int row, int col, int height, int width, std::span<std::uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  const ScreenBuffer& cells = Screen();
  ForEachCell(row, col, height, width, [&](std::size_t at, std::size_t index) {
    if (index * 2 + 1 >= buffer.size()) return;
    buffer[index * 2] = cells[at];
    buffer[index * 2 + 1] = cells[at + 1];
  });
}

void RestoreRect(int row, int col, int height, int width, std::span<const std::uint8_t> buffer) {
  ScreenBuffer& cells = Screen();
  ForEachCell(row, col, height, width, [&](std::size_t at, std::size_t index) {
    if (index * 2 + 1 >= buffer.size()) return;
    cells[at] = buffer[index * 2];
    cells[at + 1] = buffer[index * 2 + 1];
  });
}

void PutCell(std::ptrdiff_t offset, Cell cell) {
  if (offset < 0 || offset + 1 >= static_cast<std::ptrdiff_t>(kScreenBytes)) return;
  ScreenBuffer& cells = Screen();
  cells[static_cast<std::size_t>(offset)] = cell.ch;
  cells[static_cast<std::size_t>(offset) + 1] = cell.attr;
}

}  // namespace doortally
