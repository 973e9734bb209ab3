/*
 * Drives EditField with scripted keystrokes from a fake terminal and checks the text it returns,
 * the cursor, the exit code and what it draws. RunField sets up the console and window afresh for
 * each script, so the cases in the table do not depend on one another. Two further tests look at
 * the screen itself: the colours, and the cells left behind when a text longer than the field
 * shrinks.
 */
#include "editor/edit_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_terminal.h"
#include "screen_dump.h"
#include "test_files.h"

namespace doortally {
namespace {

using namespace doortally::testing;

// Joins the parts in order, so a script can mix typed text, repeated keys and single keys.
std::vector<KeyStroke> Keys(std::initializer_list<std::vector<KeyStroke>> parts) {
  std::vector<KeyStroke> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}
// The count must not be negative, since the cast would turn it into a huge size.
std::vector<KeyStroke> Times(int count, KeyStroke key) {
  return std::vector<KeyStroke>(static_cast<std::size_t>(count), key);
}

// Serves both as the result of a run and as the expected values in the case table.
struct FieldRun {
  std::string text;
  int cursor;  // p, read back from the console cursor
  int exit_code;
};

// The field at column 1, row 1 of the name pop-up's interior (screen row 6,
// columns 6..73), as the editor uses it.
FieldRun RunField(const std::string& initial, int width, std::vector<KeyStroke> keys) {
  ResetConsole();
  // The field's column and row count from this window's corner, so column 1 is screen column 6. As
  // the field starts at column 1, WhereX gives the position in the text directly.
  SetWindow(6, 6, 73, 6);
  // The script has to end with a key that ends the field: Enter, Esc, Up or Down.
  ScopedFakeTerminal terminal(std::move(keys));
  std::uint8_t exit_code = 0;
  const Text text = EditField(1, 1, static_cast<std::uint8_t>(width), Text(initial), exit_code);
  // The cursor is read only after EditField has returned, so it shows where the last key left it.
  return {text.str(), WhereX(), exit_code};
}

// 21 characters, so a field of width 25 has room to insert 4 more. Inserting ABCDE therefore keeps
// ABCD and drops the E.
const std::string kBlankName = "EMPTY" + std::string(16, ' ');

// The cursor may stand beyond the text, but typing there appends without a gap and still moves it
// one cell on: with AB and four Rights it is at 5, and X gives ABX with the cursor at 6. Right
// stops at the width, while typing in the last cell leaves the cursor one past it. Backspace steps
// left first and then deletes the character it lands on, if there is one: from 5 in ABC the first
// only moves to 4, the second moves to 3 and removes the C.
TEST(EditFieldTest, KeyScripts) {
  struct Case {
    const char* what;
    std::string initial;
    int width;
    // Keys written as pairs hold the scan code and then the character. Movement and deletion go by
    // scan code, so {77, 8} is still Right, but Enter and Esc need both halves: {28, 0} and {50,
    // 13} do nothing.
    std::vector<KeyStroke> keys;
    // The exit code is the character for Enter (13) and Esc (27), and the scan code for Up (72)
    // and Down (80). The text comes back in upper case as a whole, so a lower-case b that was
    // already in the initial name returns as B.
    FieldRun expected;
  };
  const Case cases[] = {
      {"overwrite keeps the rest",
       kBlankName,
       25,
       Keys({TypedText("WIND"), {kKeyEnter}}),
       {"WINDY" + std::string(16, ' '), 5, 13}},
      {"insert fills to the width, then drops",
       kBlankName,
       25,
       Keys({{kKeyIns}, TypedText("ABCDE"), {kKeyEnter}}),
       {"ABCDEMPTY" + std::string(16, ' '), 5, 13}},
      {"overwrite past the end appends",
       "AB",
       25,
       Keys({Times(4, kKeyRight), {Typed('X'), kKeyEnter}}),
       {"ABX", 6, 13}},
      {"insert past the end appends",
       "AB",
       25,
       Keys({Times(4, kKeyRight), {kKeyIns, Typed('X'), kKeyEnter}}),
       {"ABX", 6, 13}},
      {"insert in the middle",
       "ABC",
       25,
       Keys({{kKeyRight, kKeyIns, Typed('X'), kKeyEnter}}),
       {"AXBC", 3, 13}},
      {"Ins twice is overwrite again",
       "ABC",
       25,
       Keys({{kKeyIns, kKeyIns, Typed('X'), kKeyEnter}}),
       {"XBC", 2, 13}},
      {"Del on the last character steps back",
       "ABC",
       25,
       Keys({Times(2, kKeyRight), {kKeyDel, kKeyEnter}}),
       {"AB", 2, 13}},
      {"Del on the only character", "A", 25, Keys({{kKeyDel, kKeyEnter}}), {"", 1, 13}},
      {"Del inside the text", "ABC", 25, Keys({{kKeyDel, kKeyEnter}}), {"BC", 1, 13}},
      {"Del beyond the end", "AB", 25, Keys({Times(3, kKeyRight), {kKeyDel, kKeyEnter}}), {"AB", 4, 13}},
      {"Backspace at the start", "AB", 25, Keys({{kKeyBackspace, kKeyEnter}}), {"AB", 1, 13}},
      {"Backspace beyond the end moves, then deletes the last",
       "ABC",
       25,
       Keys({Times(4, kKeyRight), {kKeyBackspace}, {kKeyEnter}}),
       {"ABC", 4, 13}},
      {"Backspace onto the last character deletes it",
       "ABC",
       25,
       Keys({Times(4, kKeyRight), Times(2, kKeyBackspace), {kKeyEnter}}),
       {"AB", 3, 13}},
      {"Right stops at the width", "AB", 5, Keys({Times(10, kKeyRight), {kKeyEnter}}), {"AB", 5, 13}},
      {"typing in the last cell leaves p past the field",
       "AB",
       3,
       Keys({Times(2, kKeyRight), {Typed('X'), kKeyEnter}}),
       {"ABX", 4, 13}},
      {"a full field drops what does not fit",
       "ABC",
       3,
       Keys({Times(2, kKeyRight), {Typed('X'), Typed('Y'), kKeyEnter}}),
       {"ABX", 4, 13}},
      {"Left stops at 1", "AB", 25, Keys({{kKeyRight, kKeyLeft, kKeyLeft, kKeyEnter}}), {"AB", 1, 13}},
      {"lower case comes back upper, Esc keeps the text",
       "",
       25,
       Keys({TypedText("galaxy {z}"), {kKeyEsc}}),
       {"GALAXY {Z}", 11, 27}},
      {"Up ends with 72", "AB", 25, Keys({{Typed('x'), kKeyUp}}), {"XB", 2, 72}},
      {"Home goes to the first cell",
       "ABC",
       25,
       Keys({Times(3, kKeyRight), {kKeyHome, Typed('X'), kKeyEnter}}),
       {"XBC", 2, 13}},
      {"End goes past the last character, before the padding",
       "DARK" + std::string(17, ' '),
       25,
       Keys({{kKeyEnd}, TypedText("ER"), {kKeyEnter}}),
       {"DARKER" + std::string(15, ' '), 7, 13}},
      {"End on a blank name is the first cell",
       std::string(21, ' '),
       25,
       Keys({{kKeyEnd, kKeyEnter}}),
       {std::string(21, ' '), 1, 13}},
      {"End in a full field stands past it",
       "ABC",
       3,
       Keys({{kKeyEnd, Typed('X'), kKeyBackspace, kKeyEnter}}),
       {"AB", 3, 13}},
      {"G and O typed are letters",
       "AB",
       25,
       Keys({Times(1, kKeyRight), {Typed('g'), Typed('O'), kKeyEnter}}),
       {"AGO", 4, 13}},
      {"Down ends with 80", "AB", 25, Keys({{kKeyDown}}), {"AB", 1, 80}},
      // Ctrl-G, Tab, Ctrl-A, the glyphs typed as codes 12, 31 and 127 (the
      // decoder gives them scan 0), and Ctrl-Backspace's pair.
      {"control codes are never stored",
       "",
       25,
       Keys({{{34, 7}, {15, 9}, {30, 1}, {0, 0x0C}, {0, 0x1F}, {0, 0x7F}, {14, 127}, Typed('a'),
              {0, 0x80}, kKeyEnter}}),
       {"A\x80", 3, 13}},
      {"control bytes of the name as loaded stay",
       "\x0C" "ab\x7F",
       25,
       Keys({{kKeyRight, {0, 0x07}, Typed('x'), kKeyEnter}}),
       {"\x0C" "XB\x7F", 3, 13}},
      {"commands by scan code with character 8",
       "ABC",
       25,
       Keys({{{77, 8}, {83, 8}, {75, 8}, {14, 0}, kKeyEnter}}),
       {"AC", 1, 13}},
      {"keys without meaning do nothing",
       "AB",
       25,
       Keys({{kF1, {5, 27}, {50, 13}, {28, 0}, {1, 0}, kKeyEnter}}),
       {"AB", 1, 13}},
      {"a text longer than the field: overwrite yes, lengthen no",
       "ABCDEFGH",
       5,
       Keys({{Typed('x'), kKeyIns, Typed('y'), kKeyDel, kKeyEnter}}),
       {"XCDEFGH", 2, 13}},
  };
  // The case's label goes with each check, and a failed check does not stop the loop, so one run
  // reports all failing cases.
  for (const Case& c : cases) {
    const FieldRun run = RunField(c.initial, c.width, c.keys);
    EXPECT_EQ(run.text, c.expected.text) << c.what;
    EXPECT_EQ(run.cursor, c.expected.cursor) << c.what;
    EXPECT_EQ(run.exit_code, c.expected.exit_code) << c.what;
  }
}

TEST(EditFieldTest, DrawsInBlackOnGreyAndLeavesBlackOnBlack) {
  ResetConsole();
  SetWindow(6, 6, 73, 6);
  ScopedFakeTerminal terminal(Keys({TypedText("WIND"), {kKeyEnter}}));
  std::uint8_t exit_code = 0;
  EditField(1, 1, 25, Text(kBlankName), exit_code);

  // The first frame shows the field as drawn before any key: the text and 25
  // cells of 0x70, the cursor on its first cell.
  const Frame& first = terminal.terminal().frames().front();
  EXPECT_EQ(RowText(first.screen, 6, 6, 26), kBlankName + "     ");
  // The 26th cell keeps 07, which shows that the field's colour stops at its width of 25.
  EXPECT_EQ(RowAttrs(first.screen, 6, 6, 26), Repeat("70", 25) + "07");
  EXPECT_EQ(first.cursor_column, 6);
  EXPECT_EQ(first.cursor_row, 6);
  // The last frame comes from before Enter is read, when four typed letters have moved the cursor
  // four cells.
  EXPECT_EQ(terminal.terminal().frames().back().cursor_column, 6 + 4);
  EXPECT_EQ(RowText(Screen(), 6, 6, 21), "WINDY" + std::string(16, ' '));
  // Text written next without setting a colour would be black on black, so a caller must choose
  // its own attribute first.
  EXPECT_EQ(CurrentAttr(), 0x00);
}

TEST(EditFieldTest, ShrinkingAnOverlongTextLeavesCellsBeyondTheField) {
  ResetConsole();
  SetWindow(6, 6, 73, 6);
  // Both Dels act on the first cell, removing A and then B, so the text shrinks from 8 characters
  // to 7 and then 6.
  ScopedFakeTerminal terminal({kKeyDel, kKeyDel, kKeyEnter});
  std::uint8_t exit_code = 0;
  EditField(1, 1, 5, Text("ABCDEFGH"), exit_code);
  // Each redraw clears only the field's five cells: "BCDEFGH" left its H in
  // the seventh cell, the first draw its H in the eighth.
  EXPECT_EQ(RowText(Screen(), 6, 6, 9), "CDEFGHHH ");
}

}  // namespace
}  // namespace doortally
