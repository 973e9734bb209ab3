#include "windows/window_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_terminal.h"
#include "files/run_error.h"
#include "screen_dump.h"
#include "test_files.h"

namespace doortally {
namespace {

using testing::Repeat;
using testing::RowAttrs;
using testing::RowText;
using testing::RunErrorOf;

// The editor's name-entry pop-up: rows 5..7, columns 5..74, a double frame
// and a shadow on the right.
constexpr WindowShape kPopUp{.row = 5,
                             .col = 5,
                             .height = 3,
                             .width = 70,
                             .window_attr = 0x1F,
                             .frame_attr = 0x1F,
                             .style = 2,
                             .shadow_attr = 0x00,
                             .shadow_code = 2};
// Rows 3..8, columns 10..39, a single frame, no shadow.
constexpr WindowShape kTitled{.row = 3,
                              .col = 10,
                              .height = 6,
                              .width = 30,
                              .window_attr = 0x1F,
                              .frame_attr = 0x1E,
                              .style = 1};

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
  OpenWindow(kPopUp);

  const SavedArea& saved = WindowStack().SaveBuffers[1];
  EXPECT_EQ(saved.Cells.size(), 576u);
  EXPECT_EQ((std::array{saved.Row, saved.Col, saved.Height, saved.Width}),
            (std::array{5, 5, 4, 72}));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 72; ++c) {
      const Cell& was = CellAt(before_, Row(5 + r), Column(5 + c));
      const std::size_t in = static_cast<std::size_t>(r * 72 + c) * 2;
      ASSERT_EQ(saved.Cells[in], was.ch);
      ASSERT_EQ(saved.Cells[in + 1], was.attr);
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
  EXPECT_TRUE(WindowStack().SaveBuffers[1].Cells.empty());
}

TEST_F(WindowStackTest, TitlePositions) {
  struct Case {
    int position;
    int row;
    int col;
  };
  // The text is "ABCD".
  const Case cases[] = {
      {1, 3, 12}, {2, 3, 23}, {3, 3, 34}, {4, 8, 12},
      {5, 8, 23}, {6, 8, 34}, {0, 3, 12},  // below 2 on the top line: left
      {7, 8, 34},                          // above 5 on the bottom line: right
  };
  for (const Case& c : cases) {
    OpenWindow(kTitled);
    WindowTitle(c.position, 0x4F, "ABCD");
    EXPECT_EQ(RowText(Screen(), c.row, c.col - 1, 6), "─ABCD─") << "position " << c.position;
    EXPECT_EQ(RowAttrs(Screen(), c.row, c.col, 4), "4F4F4F4F") << "position " << c.position;
    CloseWindow();
  }
  // Right placement ends one frame character before the corner.
  OpenWindow(kTitled);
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
  OpenWindow({.row = 2,
              .col = 2,
              .height = 10,
              .width = 40,
              .window_attr = 0x1F,
              .frame_attr = 0x1E,
              .style = 2,
              .shadow_attr = 0x08,
              .shadow_code = 4});
  GotoXY(3, 2);
  const ScreenBuffer with_outer = Screen();
  OpenWindow({.row = 6,
              .col = 20,
              .height = 8,
              .width = 30,
              .window_attr = 0x4F,
              .frame_attr = 0x4E,
              .style = 1,
              .shadow_code = 1});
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
  OpenWindow({.row = 3,
              .col = 3,
              .height = 4,
              .width = 5,
              .window_attr = 0x17,
              .frame_attr = 0x1E,
              .style = 3});
  EXPECT_EQ(testing::ScreenText(Screen(), 3, 3, 4, 5), "╒═══╕\n│   │\n│   │\n╘═══╛");
  CloseWindow();
  // The junction styles, style 0's frame of blanks, and a style that does not
  // exist, which gets blanks too; the frame attribute everywhere on the frame.
  struct Case {
    int style;
    const char* text;
  };
  const Case cases[] = {{13, "├──┤\n│  │\n└──┘"},
                        {16, "╟──╢\n║  ║\n╙──╜"},
                        {0, "    \n    \n    "},
                        {17, "    \n    \n    "},
                        {-1, "    \n    \n    "}};
  for (const Case& c : cases) {
    OpenWindow({.row = 3,
                .col = 3,
                .height = 3,
                .width = 4,
                .window_attr = 0x17,
                .frame_attr = 0x2E,
                .style = c.style});
    EXPECT_EQ(testing::ScreenText(Screen(), 3, 3, 3, 4), c.text) << "style " << c.style;
    EXPECT_EQ(testing::ScreenAttrs(Screen(), 3, 3, 3, 4), "2E2E2E2E\n2E17172E\n2E2E2E2E")
        << "style " << c.style;
    CloseWindow();
  }
  EXPECT_EQ(Screen(), before_);
}

TEST_F(WindowStackTest, AWindowAsLargeAsTheScreenIsFramedToItsEdges) {
  OpenWindow({.row = 1,
              .col = 1,
              .height = 25,
              .width = 80,
              .window_attr = 0x17,
              .frame_attr = 0x1E,
              .style = 2});
  EXPECT_EQ(RowText(Screen(), 1, 1, 80), "╔" + Repeat("═", 78) + "╗");
  EXPECT_EQ(RowText(Screen(), 25, 1, 80), "╚" + Repeat("═", 78) + "╝");
  EXPECT_EQ(testing::ScreenText(Screen(), 2, 1, 2, 1), "║\n║");
  EXPECT_EQ(testing::ScreenText(Screen(), 23, 80, 2, 1), "║\n║");
  CloseWindow();
  // The whole screen: the frame reaches row 1, row 25, column 1 and column 80.
  OpenWindow({.row = 1,
              .col = 1,
              .height = kScreenRows,
              .width = kScreenColumns,
              .window_attr = 0x17,
              .frame_attr = 0x1E,
              .style = 3});
  EXPECT_EQ(testing::ScreenText(Screen(), 1, 1, 1, kScreenColumns), "╒" + Repeat("═", 78) + "╕");
  EXPECT_EQ(testing::ScreenText(Screen(), 1, 1, kScreenRows, 1),
            "╒\n" + Repeat("│\n", 23) + "╘");
  EXPECT_EQ(testing::ScreenText(Screen(), 1, kScreenColumns, kScreenRows, 1),
            "╕\n" + Repeat("│\n", 23) + "╛");
  EXPECT_EQ(testing::ScreenText(Screen(), kScreenRows, 1, 1, kScreenColumns),
            "╘" + Repeat("═", 78) + "╛");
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
    OpenWindow({.row = 5,
                .col = 10,
                .height = 4,
                .width = 20,
                .window_attr = 0x1F,
                .frame_attr = 0x1E,
                .style = 1,
                .shadow_attr = 0x08,
                .shadow_code = c.code});
    const SavedArea& saved = WindowStack().SaveBuffers[1];
    EXPECT_EQ((std::array{saved.Row, saved.Col, saved.Height, saved.Width}),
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

// A growing window starts from a 3 x 3 box round its centre and widens by
// three columns a side and one row a step, each edge stopping at the window's.
// Every box is shown as a frame of its own, then the window opens as it does
// without growing.
TEST_F(WindowStackTest, GrowingShowsEachBoxAsAFrameAndEndsAsTheWindowDrawnAtOnce) {
  struct Box {
    int row, col, height, width;
  };
  struct Case {
    Box window;
    std::vector<Box> boxes;  // as shown, in turn
  };
  const Case cases[] = {
      {{5, 10, 7, 20}, {{6, 16, 5, 9}, {5, 13, 7, 15}}},  // centre row 8, column 20
      {{5, 10, 3, 30},
       {{5, 21, 3, 9}, {5, 18, 3, 15}, {5, 15, 3, 21}, {5, 12, 3, 27}}},   // rows done first
      {{3, 10, 11, 10}, {{6, 11, 5, 9}, {5, 10, 7, 10}, {4, 10, 9, 10}}},  // columns done first
  };
  for (const Case& c : cases) {
    WindowShape shape{.row = c.window.row,
                      .col = c.window.col,
                      .height = c.window.height,
                      .width = c.window.width,
                      .window_attr = 0x1F,
                      .frame_attr = 0x1E,
                      .style = 1,
                      .shadow_attr = 0x08,
                      .shadow_code = 4};
    OpenWindow(shape);
    const ScreenBuffer at_once = Screen();
    CloseWindow();

    testing::ScopedFakeTerminal terminal({});
    WindowStack().ExplodeDelay = {};  // the pause is for people; the frames are what counts
    shape.explode = true;
    OpenWindow(shape);
    const std::vector<testing::Frame>& frames = terminal.terminal().frames();
    ASSERT_EQ(frames.size(), c.boxes.size()) << "window " << c.window.width << " wide";
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const Box& b = c.boxes[i];
      SCOPED_TRACE("window " + std::to_string(c.window.width) + " wide, box " + std::to_string(i));
      const std::string edge = Repeat("─", b.width - 2);
      std::string text = "┌" + edge + "┐";
      std::string attrs = Repeat("1E", b.width);
      for (int r = 0; r < b.height - 2; ++r) {
        text += "\n│" + std::string(static_cast<std::size_t>(b.width - 2), ' ') + "│";
        attrs += "\n1E" + Repeat("1F", b.width - 2) + "1E";
      }
      text += "\n└" + edge + "┘";
      attrs += "\n" + Repeat("1E", b.width);
      const ScreenBuffer& shown = frames[i].screen;
      EXPECT_EQ(testing::ScreenText(shown, b.row, b.col, b.height, b.width), text);
      EXPECT_EQ(testing::ScreenAttrs(shown, b.row, b.col, b.height, b.width), attrs);
      for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenColumns; ++col) {
          const bool in_box =
              row >= b.row && row < b.row + b.height && col >= b.col && col < b.col + b.width;
          if (in_box) continue;
          ASSERT_EQ(CellAt(shown, Row(row), Column(col)), CellAt(before_, Row(row), Column(col)))
              << "at " << row << "," << col;
        }
      }
    }
    EXPECT_EQ(Screen(), at_once);
    CloseWindow();
    EXPECT_EQ(Screen(), before_);
  }
}

// Windows that leave the screen, or are too small, or have unknown styles and
// shadow codes, each growing out of its centre: the buffer holds exactly the
// on-screen part of what is saved, and closing brings back every cell.
TEST_F(WindowStackTest, OddWindowsStayOnTheScreenAndCloseCleanly) {
  struct Rect {
    int row, col, height, width;
  };
  struct Args {
    int row, col, height, width, style, shadow;
    Rect saved;
  };
  const Args cases[] = {
      {23, 10, 5, 20, 1, 2, {23, 10, 3, 22}},  // past the bottom, with a shadow
      {5, 70, 4, 20, 2, 4, {5, 70, 5, 11}},    // past the right edge
      {5, 1, 4, 10, 1, 3, {5, 1, 5, 10}},      // left shadow off the left edge
      {-3, -3, 6, 8, 1, 9, {1, 1, 3, 4}},      // over the top-left corner
      {10, 10, 1, 1, 1, 2, {10, 10, 2, 3}},    // smaller than a frame
      {10, 10, 2, 2, 40, -1, {10, 8, 3, 4}},   // unknown style and shadow code
      {30, 90, 3, 3, 1, 2, {0, 0, 0, 0}},      // wholly off the screen: nothing saved
      {5, 90, 3, 3, 1, 2, {0, 0, 0, 0}},       // beside the screen: nothing saved
      {1, 1, 25, 80, 5, 2, {1, 1, 25, 80}},    // the whole screen, shadow off it
      {25, 10, 3, 20, 1, 0, {25, 10, 1, 20}},  // only its top row on the screen
      {5, 80, 4, 20, 1, 0, {5, 80, 4, 1}},     // only its left column on the screen
  };
  for (const Args& a : cases) {
    OpenWindow({.row = a.row,
                .col = a.col,
                .height = a.height,
                .width = a.width,
                .window_attr = 0x1F,
                .frame_attr = 0x1E,
                .style = a.style,
                .shadow_attr = 0x08,
                .shadow_code = a.shadow,
                .explode = true});
    const SavedArea& saved = WindowStack().SaveBuffers[1];
    EXPECT_EQ((std::array{saved.Row, saved.Col, saved.Height, saved.Width}),
              (std::array{a.saved.row, a.saved.col, a.saved.height, a.saved.width}))
        << "window " << a.row << "," << a.col;
    EXPECT_EQ(saved.Cells.size(), static_cast<std::size_t>(a.saved.height * a.saved.width * 2))
        << "window " << a.row << "," << a.col;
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
    OpenWindow({.row = 1 + i % 20,
                .col = 1 + i,
                .height = 4,
                .width = 10,
                .window_attr = 0x1F,
                .frame_attr = 0x1E,
                .style = 1,
                .shadow_code = 2});
  const ScreenBuffer full = Screen();
  const ConsoleState console = Console();
  EXPECT_EQ(RunErrorOf([] {
              OpenWindow({.row = 2,
                          .col = 2,
                          .height = 5,
                          .width = 5,
                          .window_attr = 0x4F,
                          .frame_attr = 0x4E,
                          .style = 1,
                          .shadow_code = 2});
            }),
            kHeapOverflow);
  EXPECT_EQ(WindowStack().TopIndex, kMaxOpenWindows);
  EXPECT_EQ(Screen(), full);
  EXPECT_EQ(Console().attr, console.attr);

  for (int i = 0; i < kMaxOpenWindows; ++i) CloseWindow();
  EXPECT_EQ(Screen(), before_);
  GotoXY(4, 5);
  SetCurrentAttr(0x30);
  CloseWindow();
  EXPECT_EQ(WindowStack().TopIndex, 0);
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
