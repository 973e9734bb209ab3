#include "windows/screen_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen_dump.h"

namespace doortally {
namespace {

using testing::AttrAt;
using testing::CharAt;

// Every cell different, so a cell written or read in the wrong place shows.
void FillWithPattern() {
  ResetConsole();
  ScreenBuffer& cells = Screen();
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    cells[i] = static_cast<std::uint8_t>('A' + (i / 2) % 26);
    cells[i + 1] = static_cast<std::uint8_t>((i / 2) % 251);
  }
}

TEST(ScreenAccessTest, FirstAndLastCellsAreTheEndsOfTheArray) {
  ResetConsole();
  EXPECT_EQ(CellOffset(1, 1), 0);
  EXPECT_EQ(CellOffset(25, 80), 3998);
  FillRect(25, 80, 1, 1, 'Z', 0x4E);
  EXPECT_EQ(Screen()[3998], 'Z');
  EXPECT_EQ(Screen()[3999], 0x4E);
  const VideoInfo info = GetVideoInfo();
  EXPECT_EQ(info.Columns, 80);
  EXPECT_EQ(info.Cells, &Screen());
}

TEST(ScreenAccessTest, SaveRectLaysOutRowsTopFirstAndRestoreBringsThemBack) {
  FillWithPattern();
  const ScreenBuffer before = Screen();
  std::vector<std::uint8_t> buffer(12);
  SaveRect(1, 1, 2, 3, buffer);
  const std::vector<std::uint8_t> expected = {
      before[0],   before[1],   before[2],   before[3],   before[4],   before[5],    // row 1
      before[160], before[161], before[162], before[163], before[164], before[165],  // row 2
  };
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
      const std::size_t at = testing::DumpOffset(r, c);
      EXPECT_EQ(CharAt(Screen(), r, c), filled ? 0xB0 : before[at]) << r << "," << c;
      EXPECT_EQ(AttrAt(Screen(), r, c), recoloured ? 0x1F
                                        : filled   ? 0x70
                                                   : before[at + 1])
          << r << "," << c;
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
        const std::size_t at = testing::DumpOffset(row, col);
        ASSERT_EQ(Screen()[at], inside ? '#' : before[at])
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
  EXPECT_EQ(buffer[0], before[testing::DumpOffset(24, 79)]);
  EXPECT_EQ(buffer[2 * 4], before[testing::DumpOffset(25, 79)]);  // next row of the rectangle
  EXPECT_EQ(buffer[2 * 2], 0);                                    // (24, 81) is off the screen
  for (int i : {0, 1, 2, 3, 28, 29, 30, 31}) EXPECT_EQ(guarded[static_cast<std::size_t>(i)], 0xAA);

  FillRect(1, 1, 25, 80, ' ', 0x07);
  RestoreRect(24, 79, 3, 4, buffer);
  for (int row : {24, 25}) {
    for (int col : {79, 80}) {
      EXPECT_EQ(CharAt(Screen(), row, col), before[testing::DumpOffset(row, col)]);
    }
  }
  EXPECT_EQ(CharAt(Screen(), 1, 1), ' ');  // nothing wrapped round

  std::vector<std::uint8_t> small(4 + 6 + 4, 0xAA);
  SaveRect(1, 1, 2, 3, std::span<std::uint8_t>(small.data() + 4, 6));
  RestoreRect(1, 1, 2, 3, std::span<const std::uint8_t>(small.data() + 4, 6));
  for (int i : {0, 1, 2, 3, 10, 11, 12, 13}) EXPECT_EQ(small[static_cast<std::size_t>(i)], 0xAA);
}

TEST(ScreenAccessTest, PutCellIgnoresOffsetsOffTheArray) {
  FillWithPattern();
  const ScreenBuffer before = Screen();
  for (std::ptrdiff_t offset : {-2, -1, 3999, 4000, 1000000}) PutCell(offset, Cell{'#', 0x4E});
  EXPECT_EQ(Screen(), before);
  PutCell(3998, Cell{'#', 0x4E});
  EXPECT_EQ(Screen()[3998], '#');
  EXPECT_EQ(Screen()[3999], 0x4E);
}

}  // namespace
}  // namespace doortally
