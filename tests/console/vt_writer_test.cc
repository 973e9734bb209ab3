// The VT writer: its frames, fed through a small VT interpreter, must show
// exactly the cells and cursor it was given, with few bytes for small changes.
#include "console/vt_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "console/vt_screen.h"

namespace doortally {
namespace {

using testing::VtScreen;

ScreenBuffer BlankScreen(std::uint8_t attr = 0x07) {
  ScreenBuffer screen;
  screen.fill(Cell{' ', attr});
  return screen;
}

void Put(ScreenBuffer& screen, int column, int row, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    CellAt(screen, Row(row), Column(column)) = Cell{static_cast<std::uint8_t>(c), attr};
    ++column;
  }
}

// A screen like the editor's: a coloured background, a frame of box
// characters, rows of names and a highlighted entry.
ScreenBuffer BusyScreen() {
  ScreenBuffer screen = BlankScreen(0x17);
  for (int column = 1; column <= kScreenColumns; ++column) {
    Put(screen, column, 1, "\xCD", 0x1E);
    Put(screen, column, kScreenRows, "\xCD", 0x1E);
  }
  for (int row = 3; row <= 16; ++row) {
    for (int col : {2, 28, 54}) Put(screen, col, row, "DOOR NAME \x10 EMPTY", 0x1F);
  }
  Put(screen, 2, 3, "DOOR NAME \x10 EMPTY", 0x4F);
  return screen;
}

class VtWriterTest : public ::testing::Test {
 protected:
  // Sends a frame to the interpreted terminal and returns its bytes.
  std::string Send(const ScreenBuffer& screen, int column, int row) {
    const std::string bytes = writer_.Frame(screen, column, row);
    terminal_.Feed(bytes);
    return bytes;
  }
  void ExpectShown(const ScreenBuffer& screen, int column, int row) {
    EXPECT_TRUE(terminal_.errors().empty()) << terminal_.errors().front();
    ASSERT_TRUE(terminal_.Shows(screen)) << "row 1: " << terminal_.RowText(1);
    EXPECT_EQ(terminal_.column(), column);
    EXPECT_EQ(terminal_.row(), row);
  }

  void SetUp() override { terminal_.Feed(kVtEnter); }

  VtWriter writer_;
  VtScreen terminal_;
};

TEST_F(VtWriterTest, FirstFrameClearsAndPaintsEverything) {
  const ScreenBuffer screen = BusyScreen();
  const std::string bytes = Send(screen, 5, 7);
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(terminal_.clears(), 1);
  EXPECT_TRUE(terminal_.cursor_visible());
  EXPECT_FALSE(terminal_.autowrap());
  ExpectShown(screen, 5, 7);
}

TEST_F(VtWriterTest, SmallChangesSendFewBytes) {
  ScreenBuffer screen = BusyScreen();
  Send(screen, 1, 1);
  EXPECT_EQ(Send(screen, 1, 1), "");  // nothing changed: nothing sent

  Put(screen, 30, 12, "X", 0x1F);
  Put(screen, 60, 20, "Y", 0x70);
  const std::string two_cells = Send(screen, 1, 1);
  EXPECT_LT(two_cells.size(), 64u) << two_cells;
  ExpectShown(screen, 1, 1);

  const std::string cursor_only = Send(screen, 40, 10);
  EXPECT_EQ(cursor_only, "\x1b[10;40H");
  ExpectShown(screen, 40, 10);
}

TEST_F(VtWriterTest, ColoursAreSentWithRedAndBlueSwapped) {
  ScreenBuffer screen = BlankScreen();
  Put(screen, 1, 1, "A", 0x1C);  // light red on blue
  Put(screen, 2, 1, "B", 0xC1);  // blue on red, blinking
  Put(screen, 3, 1, "C", 0x07);  // the default colours
  const std::string bytes = Send(screen, 1, 2);
  EXPECT_NE(bytes.find("\x1b[0;91;44mA"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[0;34;41;5mB"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[0mC"), std::string::npos) << bytes;
  ExpectShown(screen, 1, 2);
}

TEST_F(VtWriterTest, ControlRangeShowsItsGlyphs) {
  ScreenBuffer screen = BlankScreen();
  Put(screen, 1, 1, std::string_view("\x01\x10\x11\x18\x19\x7f\x00|\xb0\xdb", 10), 0x07);
  const std::string bytes = Send(screen, 1, 1);
  EXPECT_NE(bytes.find("☺►◄↑↓⌂ |░█"), std::string::npos) << bytes;
  EXPECT_EQ(terminal_.RowText(1).substr(0, 26), "☺►◄↑↓⌂ |░█");
}

TEST_F(VtWriterTest, LastCellOfTheScreenNeitherWrapsNorScrolls) {
  ScreenBuffer screen = BlankScreen(0x70);
  Put(screen, 80, 25, "Z", 0x4E);
  Send(screen, 1, 1);
  ExpectShown(screen, 1, 1);
  Put(screen, 79, 25, "Q", 0x4E);
  Put(screen, 80, 24, "R", 0x4E);
  Send(screen, 80, 25);
  ExpectShown(screen, 80, 25);
}

TEST_F(VtWriterTest, CursorOutsideTheScreenIsHidden) {
  const ScreenBuffer screen = BlankScreen();
  Send(screen, 81, 3);
  EXPECT_FALSE(terminal_.cursor_visible());
  Send(screen, 4, 3);
  EXPECT_TRUE(terminal_.cursor_visible());
  ExpectShown(screen, 4, 3);
}

TEST_F(VtWriterTest, InvalidateRepaintsOverWhateverTheTerminalShows) {
  const ScreenBuffer screen = BusyScreen();
  Send(screen, 1, 1);
  terminal_.Feed("\x1b[3;3H\x1b[0;32;40mgarbage");  // someone else wrote there
  writer_.Invalidate();
  Send(screen, 2, 2);
  EXPECT_EQ(terminal_.clears(), 2);
  ExpectShown(screen, 2, 2);
}

// Many frames of random edits (single cells, short runs, rectangles, every
// attribute and character) keep the terminal equal to the buffer, in both
// charsets: this is where a wrong cursor shortcut or a stale colour shows up.
TEST(VtWriterRandomTest, RandomEditsStayInStep) {
  for (const Charset charset : {Charset::kUtf8, Charset::kCp437}) {
    SCOPED_TRACE(charset == Charset::kCp437 ? "CP437" : "UTF-8");
    VtWriter writer(charset);
    VtScreen terminal(charset);
    terminal.Feed(kVtEnter);
    std::mt19937 random(437);
    auto pick = [&](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    ScreenBuffer screen = BusyScreen();
    for (int frame = 0; frame < 400; ++frame) {
      const int edits = pick(1, 6);
      for (int e = 0; e < edits; ++e) {
        const int column = pick(1, 80), row = pick(1, 25);
        const auto attr = static_cast<std::uint8_t>(pick(0, 255));
        const int width = pick(0, 2) == 0 ? pick(1, 81 - column) : 1;
        const int height = pick(0, 4) == 0 ? pick(1, 26 - row) : 1;
        const bool recolour_only = pick(0, 3) == 0;
        for (int r = row; r < row + height; ++r) {
          for (int c = column; c < column + width; ++c) {
            Cell& cell = CellAt(screen, Row(r), Column(c));
            if (!recolour_only) cell.ch = static_cast<std::uint8_t>(pick(0, 255));
            cell.attr = attr;
          }
        }
      }
      const int column = pick(1, 80), row = pick(1, 25);
      if (frame % 97 == 0) writer.Invalidate();
      terminal.Feed(writer.Frame(screen, column, row));
      ASSERT_TRUE(terminal.errors().empty()) << terminal.errors().front();
      ASSERT_TRUE(terminal.Shows(screen)) << "frame " << frame;
      ASSERT_EQ(terminal.column(), column);
      ASSERT_EQ(terminal.row(), row);
    }
  }
}

// A PC-ANSI terminal gets the bytes themselves, bold for a bright
// foreground, and a printable stand-in wherever a glyph is a control byte.
TEST(VtWriterCp437Test, FramesSendBytesBoldAndStandIns) {
  ScreenBuffer screen = BlankScreen();
  Put(screen, 1, 1, "A", 0x1C);  // light red on blue
  Put(screen, 2, 1, "B", 0xC9);  // light blue on red, blinking
  Put(screen, 3, 1, "C", 0x04);  // red on black
  Put(screen, 1, 2, std::string_view("\x01\x10\x11\x18\x19\x7f\x00|\xb0\xdb\x82\x1b\x0d", 13),
      0x07);
  VtWriter writer(Charset::kCp437);
  const std::string bytes = writer.Frame(screen, 1, 3);
  EXPECT_NE(bytes.find("\x1b[0;1;31;44mA\x1b[0;1;34;41;5mB\x1b[0;31;40mC"), std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("o><^v^ |\xb0\xdb\x82<d"), std::string::npos) << bytes;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    EXPECT_NE(byte, 0x7F);
    if (byte < 0x20) {
      EXPECT_TRUE(c == '\x1b' || c == '\r' || c == '\n' || c == '\b') << int{byte};
    }
  }
}

TEST(SmallTerminalNoticeTest, FitsTheTerminal) {
  for (const auto& [columns, rows] : {std::pair{79, 25}, {30, 10}, {80, 1}, {12, 3}}) {
    VtScreen terminal;
    terminal.Feed(kVtEnter);
    terminal.Feed(SmallTerminalNotice(columns, rows));
    EXPECT_TRUE(terminal.errors().empty()) << columns << "x" << rows;
    EXPECT_FALSE(terminal.cursor_visible());
    const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
    std::string shown;
    for (int row = 1; row <= std::min(rows, 5); ++row) {
      const std::string text = terminal.RowText(row);
      EXPECT_LE(text.find_last_not_of(' ') + 1, static_cast<std::size_t>(columns)) << text;
      shown += text.substr(0, text.find_last_not_of(' ') + 1) + "|";
    }
    if (columns >= 30 && rows >= 5) {
      EXPECT_EQ(shown, "DoorTally needs 80 x 25.|This terminal is " + size +
                           ".|Please enlarge it.|Esc: save and leave.|Ctrl-C: leave at once.|");
    }
    if (rows < 5) {
      EXPECT_EQ(terminal.RowText(rows + 1).find_first_not_of(' '), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace doortally
