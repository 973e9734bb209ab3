#include "windows/window_stack.h"

#include <gtest/gtest.h>

#include <string>

#include "files/run_error.h"
#include "screen_dump.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::Repeat;
using testing::RowAttrs;
using testing::RowText;
using testing::RunErrorOf;

// A screen of distinct cells, start-up attribute 0x07 and the cursor at
// column 10, row 20, taken as the stack's base.
class WindowStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    ScreenBuffer& cells = Screen();
    for (std::size_t i = 0; i < kScreenCells; ++i) {
      cells[i] =
          Cell{static_cast<std::uint8_t>('a' + i % 26), static_cast<std::uint8_t>(0x20 + i % 7)};
    }
    GotoXY(10, 20);
    InitWindows();
    before_ = Screen();
  }
  void TearDown() override { ResetWindowStack(); }

  ScreenBuffer before_;
};

TEST_F(WindowStackTest, EditorPopUpCellsSaveBufferAndConsole) {
  SetCurrentAttr(0x4E);  // changed after start-up: the close must not bring it back
  OpenWindow(5, 5, 3, 70, 0x1F, 0x1F, 2, 0, 2, 0);

  const SavedArea& saved = WindowStack().saved[1];
  EXPECT_EQ(saved.cells.size(), 576u);
  EXPECT_EQ((std::array{saved.row, saved.col, saved.height, saved.width}),
            (std::array{5, 5, 4, 72}));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 72; ++c) {
      const Cell& was = CellAt(before_, Row(5 + r), Column(5 + c));
      const std::size_t in = static_cast<std::size_t>(r * 72 + c) * 2;
      ASSERT_EQ(saved.cells[in], was.ch);
      ASSERT_EQ(saved.cells[in + 1], was.attr);
    }
  }

  const ScreenBuffer& s = Screen();
  EXPECT_EQ(RowText(s, 5, 5, 70), "╔" + Repeat("═", 68) + "╗");
  EXPECT_EQ(RowText(s, 6, 5, 70), "║" + std::string(68, ' ') + "║");
  EXPECT_EQ(RowText(s, 7, 5, 70), "╚" + Repeat("═", 68) + "╝");
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(RowAttrs(s, row, 5, 70), Repeat("1F", 70));
  // The shadow darkens and keeps the characters under it.
  for (int row : {6, 7}) {
    EXPECT_EQ(RowText(s, row, 75, 2), RowText(before_, row, 75, 2));
    EXPECT_EQ(RowAttrs(s, row, 75, 2), "0000");
  }
  EXPECT_EQ(RowText(s, 8, 5, 72), RowText(before_, 8, 5, 72));
  EXPECT_EQ(RowAttrs(s, 8, 7, 70), Repeat("00", 70));
  EXPECT_EQ(RowAttrs(s, 8, 5, 2), RowAttrs(before_, 8, 5, 2));
  EXPECT_EQ(RowAttrs(s, 5, 75, 2), RowAttrs(before_, 5, 75, 2));

  const ConsoleWindow& w = Console().window;
  EXPECT_EQ((std::array{w.left, w.top, w.right, w.bottom}), (std::array{6, 6, 73, 6}));
  EXPECT_EQ(CurrentAttr(), 0x1F);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);

  WindowTitle(2, 0x1F, "ENTER DOOR NAME");
  WindowTitle(5, 0x1F, "[e.g. GALAXY OF CRAGS]");
  EXPECT_EQ(RowText(s, 5, 32, 17), "═ENTER DOOR NAME═");
  EXPECT_EQ(RowText(s, 7, 28, 24), "═[e.g. GALAXY OF CRAGS]═");

  CloseWindow();
  EXPECT_EQ(Screen(), before_);
  EXPECT_EQ((std::array{w.left, w.top, w.right, w.bottom}), (std::array{1, 1, 80, 25}));
  EXPECT_EQ(CurrentAttr(), 0x07);
  EXPECT_EQ(WhereX(), 10);
  EXPECT_EQ(WhereY(), 20);
  EXPECT_TRUE(WindowStack().saved[1].cells.empty());
}

TEST_F(WindowStackTest, TitlePositions) {
  struct Case {
    int position;
    int row;
    int col;
  };
  // Window rows 3..8, columns 10..39; the text is "ABCD".
  const Case cases[] = {
      {1, 3, 12}, {2, 3, 23}, {3, 3, 34}, {4, 8, 12},
      {5, 8, 23}, {6, 8, 34}, {0, 3, 12},  // below 2 on the top line: left
      {7, 8, 34},                          // above 5 on the bottom line: right
  };
  for (const Case& c : cases) {
    OpenWindow(3, 10, 6, 30, 0x1F, 0x1E, 1, 0, 0, 0);
    WindowTitle(c.position, 0x4F, "ABCD");
    EXPECT_EQ(RowText(Screen(), c.row, c.col - 1, 6), "─ABCD─") << "position " << c.position;
    EXPECT_EQ(RowAttrs(Screen(), c.row, c.col, 4), "4F4F4F4F") << "position " << c.position;
    CloseWindow();
  }
  // Right placement ends one frame character before the corner.
  OpenWindow(3, 10, 6, 30, 0x1F, 0x1E, 1, 0, 0, 0);
  WindowTitle(3, 0x4F, "ABCD");
  EXPECT_EQ(RowText(Screen(), 3, 34, 6), "ABCD─┐");
  CloseWindow();
}

TEST_F(WindowStackTest, TitleWithNoWindowOpenUsesTheWholeScreen) {
  WindowTitle(2, 0x4F, "AB");
  WindowTitle(5, 0x4F, "CD");
  WindowTitle(6, 0x4F, "EF");
  EXPECT_EQ(RowText(Screen(), 1, 40, 2), "AB");
  EXPECT_EQ(RowText(Screen(), 25, 40, 2), "CD");
  EXPECT_EQ(RowText(Screen(), 25, 77, 2), "EF");
  EXPECT_EQ(CurrentAttr(), 0x07);
  EXPECT_EQ(WhereX(), 10);
}

TEST_F(WindowStackTest, NestedWindowsReturnToTheOuterInteriorAttributeAndCursor) {
  OpenWindow(2, 2, 10, 40, 0x1F, 0x1E, 2, 0x08, 4, 0);
  GotoXY(3, 2);
  const ScreenBuffer with_outer = Screen();
  OpenWindow(6, 20, 8, 30, 0x4F, 0x4E, 1, 0, 1, 0);
  EXPECT_EQ(CurrentAttr(), 0x4F);
  SetCurrentAttr(0x30);  // not recorded by the stack

  CloseWindow();
  EXPECT_EQ(Screen(), with_outer);
  const ConsoleWindow& w = Console().window;
  EXPECT_EQ((std::array{w.left, w.top, w.right, w.bottom}), (std::array{3, 3, 40, 10}));
  EXPECT_EQ(CurrentAttr(), 0x1F);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);

  CloseWindow();
  EXPECT_EQ(Screen(), before_);
  EXPECT_EQ(CurrentAttr(), 0x07);
}

TEST_F(WindowStackTest, FrameStylesPlaceTheirSixCharacters) {
  // Style 3 has six different characters, so each must land in its own place.
  OpenWindow(3, 3, 4, 5, 0x17, 0x1E, 3, 0, 0, 0);
  EXPECT_EQ(testing::ScreenText(Screen(), 3, 3, 4, 5), "╒═══╕\n│   │\n│   │\n╘═══╛");
  CloseWindow();
  OpenWindow(3, 3, 3, 4, 0x17, 0x1E, 13, 0, 0, 0);
  EXPECT_EQ(testing::ScreenText(Screen(), 3, 3, 3, 4), "├──┤\n│  │\n└──┘");
  CloseWindow();
  // Style 0: a frame of blanks in the frame attribute.
  OpenWindow(3, 3, 3, 4, 0x17, 0x2E, 0, 0, 0, 0);
  EXPECT_EQ(testing::ScreenText(Screen(), 3, 3, 3, 4), "    \n    \n    ");
  EXPECT_EQ(testing::ScreenAttrs(Screen(), 3, 3, 3, 4), "2E2E2E2E\n2E17172E\n2E2E2E2E");
  CloseWindow();
  EXPECT_EQ(Screen(), before_);
}

TEST_F(WindowStackTest, ShadowCodes) {
  // Window rows 5..8, columns 10..29; shadow attribute 0x08.
  struct Case {
    int code;
    std::uint8_t ch;  // 0: the character stays
    bool drawn;
  };
  const Case cases[] = {{1, 0, true},    {2, 0, true},     {3, 0xDB, true}, {4, 0xDB, true},
                        {5, 0xB0, true}, {6, 0xB0, true},  {7, 0xB1, true}, {8, 0xB1, true},
                        {9, 0xB2, true}, {10, 0xB2, true}, {11, 0, false},  {12, 0, false}};
  for (const Case& c : cases) {
    const bool right = c.code % 2 == 0;
    OpenWindow(5, 10, 4, 20, 0x1F, 0x1E, 1, 0x08, c.code, 0);
    const SavedArea& saved = WindowStack().saved[1];
    EXPECT_EQ((std::array{saved.row, saved.col, saved.height, saved.width}),
              (std::array{5, right ? 10 : 8, 5, 22}))
        << "code " << c.code;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenColumns; ++col) {
        const bool window = row >= 5 && row <= 8 && col >= 10 && col <= 29;
        if (window) continue;
        const int strip_col = right ? 30 : 8;
        const bool strip = row >= 6 && row <= 8 && col >= strip_col && col <= strip_col + 1;
        const bool bottom = row == 9 && (right ? col >= 12 && col <= 31 : col >= 8 && col <= 27);
        const bool shadow = c.drawn && (strip || bottom);
        const Cell& was = CellAt(before_, Row(row), Column(col));
        const Cell expected{shadow && c.ch != 0 ? c.ch : was.ch,
                            shadow ? std::uint8_t{0x08} : was.attr};
        ASSERT_EQ(CellAt(Screen(), Row(row), Column(col)), expected)
            << "code " << c.code << " at " << row << "," << col;
      }
    }
    CloseWindow();
    ASSERT_EQ(Screen(), before_) << "code " << c.code;
  }
}

TEST_F(WindowStackTest, ExplodingGivesTheSameFinalScreen) {
  OpenWindow(4, 6, 12, 50, 0x1F, 0x1E, 2, 0x08, 4, 0);
  const ScreenBuffer at_once = Screen();
  CloseWindow();
  OpenWindow(4, 6, 12, 50, 0x1F, 0x1E, 2, 0x08, 4, 1);
  EXPECT_EQ(Screen(), at_once);
  CloseWindow();
  EXPECT_EQ(Screen(), before_);
}

// Windows that leave the screen, or are too small, or have unknown styles and
// shadow codes: the buffer holds exactly the on-screen part of what is saved,
// and closing brings back every cell.
TEST_F(WindowStackTest, OddWindowsStayOnTheScreenAndCloseCleanly) {
  struct Args {
    int row, col, height, width, style, shadow, explode;
  };
  const Args cases[] = {
      {23, 10, 5, 20, 1, 2, 1},   // past the bottom, with a shadow
      {5, 70, 4, 20, 2, 4, 1},    // past the right edge
      {5, 1, 4, 10, 1, 3, 1},     // left shadow off the left edge
      {-3, -3, 6, 8, 1, 9, 1},    // over the top-left corner
      {10, 10, 1, 1, 1, 2, 1},    // smaller than a frame
      {10, 10, 2, 2, 40, -1, 1},  // unknown style and shadow code
      {30, 90, 3, 3, 1, 2, 1},    // wholly off the screen
      {1, 1, 25, 80, 5, 2, 1},    // the whole screen, shadow off it
  };
  for (const Args& a : cases) {
    OpenWindow(a.row, a.col, a.height, a.width, 0x1F, 0x1E, a.style, 0x08, a.shadow, a.explode);
    const SavedArea& saved = WindowStack().saved[1];
    EXPECT_EQ(saved.cells.size(),
              static_cast<std::size_t>(saved.height) * static_cast<std::size_t>(saved.width) * 2);
    if (!saved.cells.empty()) {
      EXPECT_GE(saved.row, 1);
      EXPECT_GE(saved.col, 1);
      EXPECT_LE(saved.row + saved.height - 1, kScreenRows);
      EXPECT_LE(saved.col + saved.width - 1, kScreenColumns);
    }
    WindowTitle(5, 0x4F, std::string(200, 'T'));
    CloseWindow();
    // Titles are not part of the saved area (they may run anywhere); the rest is.
    for (std::size_t i = 0; i < kScreenCells; ++i) {
      if (Screen()[i] != Cell{'T', 0x4F}) {
        ASSERT_EQ(Screen()[i], before_[i]) << "window " << a.row << "," << a.col;
      }
    }
    Screen() = before_;
    EXPECT_EQ(CurrentAttr(), 0x07);
  }
}

TEST_F(WindowStackTest, ThirtyFirstWindowIsRefusedAndCloseWithNoneOpenDoesNothing) {
  for (int i = 0; i < kMaxOpenWindows; ++i)
    OpenWindow(1 + i % 20, 1 + i, 4, 10, 0x1F, 0x1E, 1, 0, 2, 0);
  const ScreenBuffer full = Screen();
  const ConsoleState console = Console();
  EXPECT_EQ(RunErrorOf([] { OpenWindow(2, 2, 5, 5, 0x4F, 0x4E, 1, 0, 2, 0); }),
            kHeapOverflow);
  EXPECT_EQ(WindowStack().top_index, kMaxOpenWindows);
  EXPECT_EQ(Screen(), full);
  EXPECT_EQ(Console().attr, console.attr);

  for (int i = 0; i < kMaxOpenWindows; ++i) CloseWindow();
  EXPECT_EQ(Screen(), before_);
  GotoXY(4, 5);
  SetCurrentAttr(0x30);
  CloseWindow();
  EXPECT_EQ(WindowStack().top_index, 0);
  EXPECT_EQ(Screen(), before_);
  EXPECT_EQ(CurrentAttr(), 0x30);
  EXPECT_EQ(WhereX(), 4);
}

TEST(MakeAttrTest, ForegroundBackgroundAndBlink) {
  struct Case {
    int fore, back;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {15, 1, 0x1F}, {20, 0, 0x84},  // bit 4 of the foreground blinks
      {15, 9, 0x1F},                 // bit 3 of the background is dropped
      {0, 0, 0x00},  {31, 7, 0xFF}, {14, 8, 0x0E}, {0x10F, 0x12, 0x2F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAttr(c.fore, c.back), c.attr) << c.fore << "," << c.back;
  }
}

}  // namespace
}  // namespace doortally
