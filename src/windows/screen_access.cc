/*
 * Reads and writes the screen's cell array directly. The rectangle functions share ForEachCell,
 * which clips to the screen and hands each visible cell to a callback with its place in the
 * rectangle. Text goes cell by cell through CellOffset and PutCell instead, where only the bounds
 * of the whole array stop a write.
 */
#include "windows/screen_access.h"

#include <algorithm>

namespace doortally {
namespace {

// Calls visit(the cell, index of the cell within the rectangle) for every
// cell of the rectangle that lies on the screen, rows top first. The index
// lets the save buffer keep the rectangle's full layout.
template <typename Visit>
void ForEachCell(int row, int col, int height, int width, Visit visit) {
  if (height <= 0 || width <= 0) return;
  const int first_row = std::max(row, 1);
  // Added as long, so a large row plus height cannot overflow int where long is wider.
  const int last_row = static_cast<int>(std::min<long>(long{row} + height - 1, kScreenRows));
  const int first_col = std::max(col, 1);
  const int last_col = static_cast<int>(std::min<long>(long{col} + width - 1, kScreenColumns));
  for (int r = first_row; r <= last_row; ++r) {
    for (int c = first_col; c <= last_col; ++c) {
      // Counted from the unclipped corner: with col -1, screen column 1 has index 2 in the
      // rectangle's first row.
      const std::size_t index =
          static_cast<std::size_t>(r - row) * static_cast<std::size_t>(width) +
          static_cast<std::size_t>(c - col);
      visit(CellAt(Screen(), Row(r), Column(c)), index);
    }
  }
}

}  // namespace

bool OnScreen(Row row, Column col) {
  return row.value >= 1 && row.value <= kScreenRows && col.value >= 1 &&
         col.value <= kScreenColumns;
}

VideoInfo GetVideoInfo() { return VideoInfo{kScreenColumns, &Screen()}; }

std::ptrdiff_t CellOffset(Row row, Column col) {
  return CellIndex(row, col) * static_cast<std::ptrdiff_t>(sizeof(Cell));
}

void WriteStringAt(int row, int col, std::string_view text, std::uint8_t attr) {
  std::ptrdiff_t offset = CellOffset(Row(row), Column(col));
  // From offset -4 the first two characters are dropped and the third lands in the first cell.
  for (char ch : text) {
    PutCell(offset, Cell{static_cast<std::uint8_t>(ch), attr});
    offset += static_cast<std::ptrdiff_t>(sizeof(Cell));
  }
}

void FillRect(int row, int col, int height, int width, std::uint8_t ch, std::uint8_t attr) {
  ForEachCell(row, col, height, width, [&](Cell& cell, std::size_t) { cell = Cell{ch, attr}; });
}

void SetRectAttr(int row, int col, int height, int width, std::uint8_t attr) {
  ForEachCell(row, col, height, width, [&](Cell& cell, std::size_t) { cell.attr = attr; });
}

void SaveRect(int row, int col, int height, int width, std::span<std::uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  ForEachCell(row, col, height, width, [&](const Cell& cell, std::size_t index) {
    // Both bytes must fit: a 5-byte buffer takes cells 0 and 1 only.
    if (index * 2 + 1 >= buffer.size()) return;
    buffer[index * 2] = cell.ch;
    buffer[index * 2 + 1] = cell.attr;
  });
}

// Needs the rectangle SaveRect was given, since another width would shift each later row's index.
void RestoreRect(int row, int col, int height, int width, std::span<const std::uint8_t> buffer) {
  ForEachCell(row, col, height, width, [&](Cell& cell, std::size_t index) {
    if (index * 2 + 1 >= buffer.size()) return;
    cell = Cell{buffer[index * 2], buffer[index * 2 + 1]};
  });
}

void PutCell(std::ptrdiff_t offset, Cell cell) {
  constexpr auto kCellBytes = static_cast<std::ptrdiff_t>(sizeof(Cell));
  // Tested before the cast and division, which would turn offset 3 into cell 1.
  if (offset < 0 || offset % kCellBytes != 0) return;
  const auto index = static_cast<std::size_t>(offset / kCellBytes);
  if (index < kScreenCells) Screen()[index] = cell;
}

}  // namespace doortally
