#include "windows/screen_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen_dump.h"

namespace doortally {
namespace {

// Every cell different, so a cell written or read in the wrong place shows.
void FillWithPattern() {
  ResetConsole();
  ScreenBuffer& cells = Screen();
  for (std::size_t i = 0; i < kScreenCells; ++i) {
    cells[i] = Cell{static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(i % 251)};
  }
}

TEST(ScreenAccessTest, FirstAndLastCellsAreTheEndsOfTheArray) {
  ResetConsole();
  EXPECT_EQ(CellOffset(Row(1), Column(1)), 0);
  EXPECT_EQ(CellOffset(Row(1), Column(2)), 2);
  EXPECT_EQ(CellOffset(Row(2), Column(1)), 160);
  EXPECT_EQ(CellOffset(Row(25), Column(80)), 3998);
  EXPECT_EQ(sizeof(ScreenBuffer), 4000u);
  FillRect(25, 80, 1, 1, 'Z', 0x4E);
  EXPECT_EQ(Screen().back(), (Cell{'Z', 0x4E}));
  FillRect(2, 1, 1, 1, 'Y', 0x4E);
  EXPECT_EQ(Screen()[80], (Cell{'Y', 0x4E}));  // row 2 starts after 80 cells
  const VideoInfo info = GetVideoInfo();
  EXPECT_EQ(info.Columns, 80);
  EXPECT_EQ(info.Cells, &Screen());
}

TEST(ScreenAccessTest, SaveRectLaysOutRowsTopFirstAndRestoreBringsThemBack) {
  FillWithPattern();
  const ScreenBuffer before = Screen();
  std::vector<std::uint8_t> buffer(12);
  SaveRect(1, 1, 2, 3, buffer);
  // (1,1), (1,2), (1,3), then (2,1), (2,2), (2,3): row 2 starts 80 cells on.
  std::vector<std::uint8_t> expected;
  for (const Cell& cell : {before[0], before[1], before[2], before[80], before[81], before[82]}) {
    expected.push_back(cell.ch);
    expected.push_back(cell.attr);
  }
  EXPECT_EQ(buffer, expected);

  FillRect(1, 1, 2, 3, '#', 0x00);
  RestoreRect(1, 1, 2, 3, buffer);
  EXPECT_EQ(Screen(), before);
}

TEST(ScreenAccessTest, SetRectAttrKeepsCharactersAndFillRectSetsBoth) {
  FillWithPattern();
  const ScreenBuffer before = Screen();
  SetRectAttr(3, 10, 2, 4, 0x1F);
  FillRect(10, 10, 2, 4, 0xB0, 0x70);
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const bool recoloured = r >= 3 && r <= 4 && c >= 10 && c <= 13;
      const bool filled = r >= 10 && r <= 11 && c >= 10 && c <= 13;
      const Cell& was = CellAt(before, Row(r), Column(c));
      const Cell& is = CellAt(Screen(), Row(r), Column(c));
      EXPECT_EQ(is.ch, filled ? 0xB0 : was.ch) << r << "," << c;
      EXPECT_EQ(is.attr, recoloured ? 0x1F : filled ? 0x70 : was.attr) << r << "," << c;
    }
  }
}

TEST(ScreenAccessTest, WriteStringAtRunsOnIntoTheNextRowAndEmptyWritesNothing) {
  FillWithPattern();
  const ScreenBuffer before = Screen();
  WriteStringAt(3, 78, "", 0x0E);
  EXPECT_EQ(Screen(), before);

  WriteStringAt(3, 78, "HELLO", 0x0E);
  EXPECT_EQ(testing::RowText(Screen(), 3, 78, 3), "HEL");
  EXPECT_EQ(testing::RowText(Screen(), 4, 1, 2), "LO");
  EXPECT_EQ(testing::RowAttrs(Screen(), 4, 1, 3), "0E0E" + testing::RowAttrs(before, 4, 3, 1));
  EXPECT_EQ(testing::RowText(Screen(), 3, 77, 1), testing::RowText(before, 3, 77, 1));
}

// Rectangles partly or wholly off the screen: exactly their on-screen cells
// change, and nothing wraps into a neighbouring row.
TEST(ScreenAccessTest, RectanglesOffTheScreenTouchOnlyTheirOnScreenCells) {
  struct Rect {
    int row, col, height, width;
  };
  const Rect cases[] = {
      {0, 0, 2, 2},  {25, 79, 3, 5}, {-5, -5, 3, 3}, {1, 80, 2, 3},      {26, 1, 1, 1},
      {1, 81, 1, 1}, {1, 1, 0, 5},   {1, 1, 5, -1},  {-100, 40, 200, 1}, {1, -30000, 1, 30040},
  };
  for (const Rect& r : cases) {
    FillWithPattern();
    const ScreenBuffer before = Screen();
    FillRect(r.row, r.col, r.height, r.width, '#', 0x4E);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenColumns; ++col) {
        const bool inside =
            row >= r.row && row < r.row + r.height && col >= r.col && col < r.col + r.width;
        const Cell expected = inside ? Cell{'#', 0x4E} : CellAt(before, Row(row), Column(col));
        ASSERT_EQ(CellAt(Screen(), Row(row), Column(col)), expected)
            << "rect " << r.row << "," << r.col << "," << r.height << "," << r.width << " cell "
            << row << "," << col;
      }
    }
    // The rest of the console state sits beside the array; it must be intact.
    EXPECT_EQ(CurrentAttr(), 0x07);
    EXPECT_EQ(Console().window.right, 80);
  }
}

TEST(ScreenAccessTest, SaveAndRestoreNeverPassTheBuffer) {
  FillWithPattern();
  const ScreenBuffer before = Screen();
  // A 3 x 4 rectangle hanging over the bottom-right corner, into a buffer with
  // guard bytes around it; a second, too small, buffer gets only what fits.
  std::vector<std::uint8_t> guarded(4 + 24 + 4, 0xAA);
  std::span<std::uint8_t> buffer(guarded.data() + 4, 24);
  SaveRect(24, 79, 3, 4, buffer);
  EXPECT_EQ(buffer[0], CellAt(before, Row(24), Column(79)).ch);
  EXPECT_EQ(buffer[2 * 4], CellAt(before, Row(25), Column(79)).ch);  // next row of the rectangle
  EXPECT_EQ(buffer[2 * 2], 0);                                    // (24, 81) is off the screen
  for (int i : {0, 1, 2, 3, 28, 29, 30, 31}) EXPECT_EQ(guarded[static_cast<std::size_t>(i)], 0xAA);

  FillRect(1, 1, 25, 80, ' ', 0x07);
  RestoreRect(24, 79, 3, 4, buffer);
  for (int row : {24, 25}) {
    for (int col : {79, 80}) {
      EXPECT_EQ(CellAt(Screen(), Row(row), Column(col)), CellAt(before, Row(row), Column(col)));
    }
  }
  EXPECT_EQ(Screen()[0].ch, ' ');  // nothing wrapped round

  std::vector<std::uint8_t> small(4 + 6 + 4, 0xAA);
  SaveRect(1, 1, 2, 3, std::span<std::uint8_t>(small.data() + 4, 6));
  RestoreRect(1, 1, 2, 3, std::span<const std::uint8_t>(small.data() + 4, 6));
  for (int i : {0, 1, 2, 3, 10, 11, 12, 13}) EXPECT_EQ(small[static_cast<std::size_t>(i)], 0xAA);
  // The buffer holds row 1 only: row 2 keeps its cells, nothing comes from past the buffer.
  for (int col = 1; col <= 3; ++col) {
    EXPECT_EQ(CellAt(Screen(), Row(2), Column(col)), (Cell{' ', 0x07})) << col;
  }
}

TEST(ScreenAccessTest, PutCellIgnoresOffsetsOffTheArray) {
  FillWithPattern();
  const ScreenBuffer before = Screen();
  for (std::ptrdiff_t offset : {-2, -1, 1, 3999, 4000, 1000000}) PutCell(offset, Cell{'#', 0x4E});
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(CurrentAttr(), 0x07);  // the console state beside the array is untouched
  PutCell(0, Cell{'@', 0x4E});
  EXPECT_EQ(Screen().front(), (Cell{'@', 0x4E}));
  PutCell(3998, Cell{'#', 0x4E});
  EXPECT_EQ(Screen().back(), (Cell{'#', 0x4E}));
  PutCell(162, Cell{'$', 0x1F});
  EXPECT_EQ(CellAt(Screen(), Row(2), Column(2)), (Cell{'$', 0x1F}));
}

}  // namespace
}  // namespace doortally
