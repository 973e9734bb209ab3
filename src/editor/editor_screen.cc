/*
 * Paints the door list editor's display in two layers. A fixed image is assembled once from
 * position tables, each later step laid over the earlier ones, and copied to the screen as a
 * whole. The grid drawing then writes only the selected number and the names of the current view,
 * so the image has to be on the screen first. Both layers share the grid constants, which is why
 * the separators and the names line up.
 */
#include "editor/editor_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "text/cp437.h"
#include "text/text_fields.h"
#include "windows/screen_access.h"

namespace doortally {
namespace {

// The low four bits are the foreground; the background bits are zero, so these all draw on black.
constexpr std::uint8_t kBlue = 0x01;
constexpr std::uint8_t kGrey = 0x07;
constexpr std::uint8_t kLightBlue = 0x09;
constexpr std::uint8_t kLightGreen = 0x0A;
constexpr std::uint8_t kLightCyan = 0x0B;
constexpr std::uint8_t kLightMagenta = 0x0D;
constexpr std::uint8_t kYellow = 0x0E;
constexpr std::uint8_t kWhite = 0x0F;

// The logo's block letters, five rows each, drawn with single lines.
struct Letter {
  // Every row of a letter needs the same width in glyphs, or the letters after it shift on that
  // row.
  std::array<std::string_view, 5> rows;
};
constexpr Letter kD = {{"┌─┐ ", "│ └┐", "│  │", "│ ┌┘", "└─┘ "}};
constexpr Letter kO = {{"┌──┐", "│  │", "│  │", "│  │", "└──┘"}};
constexpr Letter kR = {{"┌──┐", "│  │", "│ ┌┘", "│ └┐", "│  │"}};
constexpr Letter kT = {{"───", " │ ", " │ ", " │ ", " │ "}};
constexpr Letter kA = {{"┌──┐", "│  │", "│──│", "│  │", "│  │"}};
constexpr Letter kL = {{"│  ", "│  ", "│  ", "│  ", "└──"}};
constexpr Letter kY = {{"│  │", "│  │", "└┐┌┘", " ││ ", " ││ "}};

struct LogoWord {
  // Entries past `count` are null (DOOR fills four of five), so loops must stop at `count`.
  std::array<const Letter*, 5> letters;
  int count;
  int col;  // first column
  std::uint8_t attr;
};
constexpr LogoWord kLogo[] = {
    {{&kD, &kO, &kO, &kR}, 4, 19, kWhite},
    {{&kT, &kA, &kL, &kL, &kY}, 5, 40, kLightBlue},
};
constexpr int kLogoUnderlineRow = 6;

// Texts by position; UTF-8 here, CP437 in the image.
struct ImageText {
  int row;
  int col;
  std::string_view text;
  std::uint8_t attr;
};
constexpr ImageText kTexts[] = {
    // Where to find the maker.
    {1, 1, "Support BBS:", kLightGreen},
    {2, 1, "Lantern Hill", kWhite},
    {3, 1, "Telnet node 1", kWhite},
    {4, 1, "Page the sysop", kLightGreen},
    {1, 66, "Written by:", kLightGreen},
    {2, 66, "Lantern Hill", kWhite},
    {3, 66, "Software", kWhite},
    {4, 66, "Bugs & ideas:", kLightGreen},
    {5, 66, "Support BBS", kWhite},
    // Title, year and maker, centred on the logo.
    {8, 29, "DoorTally Editor, v1.0", kLightMagenta},
    {9, 31, "Copyright 2026 by", kLightMagenta},
    {10, 24, "Lantern Hill Software - BBS Tools", kLightMagenta},
    {10, 68, "GAME NUM:", kWhite},
    // Key help; key names are recoloured by kKeyNames.
    {12, 69, "↑ & ↓ Arrow", kWhite},
    {15, 69, "◄ & ► Arrow", kWhite},
    {17, 69, "INS = LINE", kWhite},
    {18, 69, "PGUP/PGDN", kWhite},
    {19, 69, "DEL = LINE", kWhite},
    {21, 69, "ENTER = EDIT", kWhite},
    {24, 69, "ESC = Exit &", kWhite},
    {25, 75, "SAVE", kWhite},
};

// Runs of cells that take another attribute: the key names of the help.
struct AttrRun {
  // Counted in cells of the converted text, one per glyph: in "↑ & ↓ Arrow" at column 69 the
  // second arrow is at 73.
  int row;
  int col;
  int count;
  std::uint8_t attr;
};
constexpr AttrRun kKeyNames[] = {
    {12, 69, 1, kLightCyan}, {12, 73, 1, kLightCyan}, {15, 69, 1, kLightCyan},
    {15, 73, 1, kLightCyan}, {17, 69, 3, kLightCyan}, {18, 69, 9, kLightCyan},
    {19, 69, 3, kLightCyan}, {21, 69, 5, kLightCyan}, {24, 69, 3, kLightCyan},
};

constexpr int kRuleRows[] = {7, 11};
// Spaced by kGridColumnStep, each one cell left of a name column (2, 24, 46); the last closes the
// grid before the key help.
constexpr int kSeparatorCols[] = {1, 23, 45, 67};
constexpr int kGridTop = 12;
constexpr int kGridBottom = 25;
// Already a CP437 code, as is the separator, so neither goes through the UTF-8 conversion.
constexpr std::uint8_t kRuleChar = 0xC4;
constexpr std::uint8_t kSeparatorChar = 0xFA;

constexpr int kNumberCol = 77;
constexpr int kNumberRow = 10;
constexpr int kNameWidth = 20;
constexpr int kGridColumnStep = 22;

// Neither wraps nor clips: the caller picks a column from which the whole text fits in the row.
void Put(ScreenBuffer& image, int row, int col, std::string_view cp437, std::uint8_t attr) {
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    CellAt(image, Row(row), Column(col + static_cast<int>(i))) =
        Cell{static_cast<std::uint8_t>(cp437[i]), attr};
  }
}

ScreenBuffer BuildImage() {
  ScreenBuffer image;
  image.fill(Cell{' ', kGrey});
  for (const LogoWord& word : kLogo) {
    for (int r = 0; r < 5; ++r) {
      std::string line;
      for (int i = 0; i < word.count; ++i) {
        if (i > 0) line += ' ';
        line += word.letters[static_cast<std::size_t>(i)]->rows[static_cast<std::size_t>(r)];
      }
      // Converted only once the row is joined: a box-drawing glyph is several bytes in UTF-8 but
      // must fill one cell.
      Put(image, r + 1, word.col, Utf8ToCp437IfUnicode(line), word.attr);
    }
  }
  Put(image, kLogoUnderlineRow, 18, std::string(45, static_cast<char>(kRuleChar)), kBlue);
  for (int row : kRuleRows) {
    Put(image, row, 1, std::string(kScreenColumns, static_cast<char>(kRuleChar)), kYellow);
  }
  Put(image, kNumberRow, kNumberCol, "   ", kWhite);
  for (int row = kGridTop; row <= kGridBottom; ++row) {
    // Blanks the full width, so the separators and the key help must be put in afterwards.
    Put(image, row, 1, std::string(kScreenColumns, ' '), kWhite);
    Put(image, row, 68, " ", kGrey);
    for (int col : kSeparatorCols) {
      Put(image, row, col, std::string(1, static_cast<char>(kSeparatorChar)), kLightBlue);
    }
  }
  for (const ImageText& text : kTexts) {
    Put(image, text.row, text.col, Utf8ToCp437IfUnicode(text.text), text.attr);
  }
  // Has to follow the texts, since Put sets the attribute of each cell it writes; the characters
  // stay.
  for (const AttrRun& run : kKeyNames) {
    for (int i = 0; i < run.count; ++i)
      CellAt(image, Row(run.row), Column(run.col + i)).attr = run.attr;
  }
  return image;
}

}  // namespace

const ScreenBuffer& EditorScreenImage() {
  // Built on the first call; the reference stays good until the program ends.
  static const ScreenBuffer image = BuildImage();
  return image;
}

void ShowEditorScreen() { Screen() = EditorScreenImage(); }

void DrawDoorGrid(const EditorView& view, const DoorNameTable& table) {
  SetTextColor(15);
  SetTextBackground(0);
  GotoXY(kNumberCol, kNumberRow);
  // Three digits each time (door 7 as 007), so a new number covers the old one completely.
  WriteText(ZeroPad3(static_cast<std::int16_t>(view.SelectedDoor)).view());
  for (int k = view.ViewTop; k <= view.ViewBottom; ++k) {
    const int n = k - view.ViewTop;
    // Tested before the free-slot colour, so a selected free slot looks like any other selected
    // door.
    if (k == view.SelectedDoor) {
      SetTextColor(0);
      SetTextBackground(7);
    } else {
      // Asks the whole name of up to 25 characters, though only the first 20 are shown.
      SetTextColor(table[k].Contains(kFreeSlotMark) ? 14 : 15);
      SetTextBackground(0);
    }
    // Fills downwards, then across: with 14 rows, n = 15 gives column 2 + 22 = 24 and row 12 + 1 =
    // 13.
    const int col = 2 + kGridColumnStep * (n / kGridRows);
    const int row = kGridTop + n % kGridRows;
    const std::string_view name = table[k].view().substr(0, kNameWidth);
    // Cells, not console text: a control byte in a name (a typed Ctrl-J, say)
    // shows as its glyph instead of moving the cursor or scrolling the screen.
    WriteStringAt(row, col, name, CurrentAttr());
    // Only the last pass counts in the end: the cursor rests behind the view's last name, not at
    // the selected one.
    GotoXY(col + static_cast<int>(name.size()), row);
  }
}

}  // namespace doortally
