// The editor's first frame on a PC-ANSI terminal: the real binary on a
// pseudo-terminal, once as SyncTERM and once as a UTF-8 terminal in the C
// locale, both frames rendered by a VT emulator (pyte) and compared cell by
// cell. They must agree in every glyph and colour, except that the glyphs a
// PC-ANSI terminal would take as control bytes show their printable
// stand-ins. Skipped only where Debian's python3-pyte is not installed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/charset.h"
#include "shell/banner.h"
#include "test_support.h"
#include "text/cp437.h"
#include "text/text_fields.h"
#include "tmux_pane.h"

namespace doortally {
namespace {

using namespace doortally::testing;

// Debian's interpreter, where python3-pyte installs, whatever python3 is
// first on the PATH.
constexpr const char* kPython = "/usr/bin/python3";

std::string FrameScript() { return TestDataPath("../tools/editor_frame.py"); }

struct Cell {
  char32_t glyph = 0;
  std::string colours;  // foreground, background, bold
};
using Grid = std::vector<std::vector<Cell>>;

Grid ParseGrid(const std::string& text) {
  Grid grid;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream cells(line);
    std::string cell;
    grid.emplace_back();
    while (cells >> cell) {
      const std::size_t comma = cell.find(',');
      grid.back().push_back({static_cast<char32_t>(std::stoul(cell.substr(0, comma), nullptr, 16)),
                             cell.substr(comma + 1)});
    }
  }
  return grid;
}

class EditorCharsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunShell(std::string(kPython) + " -c 'import pyte' 2>/dev/null").status != 0) {
      GTEST_SKIP() << "python3-pyte is not installed; this test needs it";
    }
    WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames({
                                       PadRight("CAF\x90 ROYALE", 20).str(),  // É
                                       PadRight("\xB0\xB1\xB2 CAVES", 20).str(),
                                       PadRight("LORD", 20).str(),
                                   })));
  }

  // The bytes of a run with this environment that is sent `keys` (in
  // hexadecimal): with Esc alone, the first frame.
  std::string Capture(const std::string& environment, const std::string& name,
                      const std::string& keys = "1b") {
    const std::string out = dir_.path() + "/" + name;
    const ShellResult run =
        RunShell("env -u DOORTALLY_CHARSET " + environment + " " + kPython + " " +
                 ShellQuote(FrameScript()) + " capture " + ShellQuote(DOORTALLY_COMMAND) + " . " +
                 ShellQuote(out) + " " + keys + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    return out;
  }
  Grid Render(const std::string& charset, const std::string& frame) {
    const ShellResult run = RunShell(std::string(kPython) + " " + ShellQuote(FrameScript()) +
                                     " render " + charset + " " + ShellQuote(frame));
    EXPECT_EQ(run.status, 0) << run.output;
    return ParseGrid(run.output);
  }

  ScopedTempDir dir_;
};

std::string RowText(const Grid& grid, int row) {
  std::string text;
  for (const Cell& cell : grid[static_cast<std::size_t>(row - 1)]) AppendUtf8(text, cell.glyph);
  return text;
}

TEST_F(EditorCharsetTest, Cp437FrameShowsWhatTheUtf8FrameShows) {
  const std::string cp437_frame = Capture("TERM=syncterm", "syncterm.ans");
  const std::string utf8_frame = Capture("TERM=xterm-256color LC_ALL=C LANG=C", "utf8.txt");
  // The setting chooses over TERM, either way.
  EXPECT_EQ(ReadFileBytes(Capture("TERM=xterm DOORTALLY_CHARSET=cp437", "set.ans")),
            ReadFileBytes(cp437_frame));
  EXPECT_EQ(ReadFileBytes(Capture("TERM=ansi DOORTALLY_CHARSET=UTF-8", "set.txt")),
            ReadFileBytes(utf8_frame));

  const Grid cp437 = Render("cp437", cp437_frame);
  const Grid utf8 = Render("utf-8", utf8_frame);
  ASSERT_EQ(cp437.size(), 25u);
  ASSERT_EQ(utf8.size(), 25u);
  // Not two empty screens: the UTF-8 one is the editor with its names.
  EXPECT_NE(RowText(utf8, 10).find("GAME NUM:001"), std::string::npos) << RowText(utf8, 10);
  EXPECT_NE(RowText(utf8, 12).find("CAFÉ ROYALE"), std::string::npos) << RowText(utf8, 12);
  EXPECT_NE(RowText(utf8, 13).find("░▒▓ CAVES"), std::string::npos) << RowText(utf8, 13);

  int stand_ins = 0;
  for (std::size_t row = 0; row < 25; ++row) {
    ASSERT_EQ(cp437[row].size(), 80u);
    ASSERT_EQ(utf8[row].size(), 80u);
    for (std::size_t column = 0; column < 80; ++column) {
      const Cell& shown = cp437[row][column];
      const Cell& model = utf8[row][column];
      const std::uint8_t byte = UnicodeToCp437(model.glyph).value_or('?');
      const char32_t expected = Cp437ToUnicode(PrintableCp437(byte));
      stand_ins += expected != model.glyph;
      EXPECT_EQ(shown.glyph, expected) << "row " << row + 1 << ", column " << column + 1;
      EXPECT_EQ(shown.colours, model.colours) << "row " << row + 1 << ", column " << column + 1;
    }
  }
  EXPECT_EQ(stand_ins, 4);  // the key help's four arrows
}

// SyncTERM's own codes move, delete and rename, and a typed CP437 byte is
// stored as it is: PgDn (ESC [ U) and PgUp (ESC [ V) come back to door 1,
// Down, Delete (DEL) takes out door 2, Enter renames the door that moved up
// into its place with 0x84 (ä) and X typed over its first two letters, Esc
// saves.
TEST_F(EditorCharsetTest, Cp437KeysActAndTypedBytesAreStoredAsTheyAre) {
  Capture("TERM=syncterm", "keys.ans",
          "1b5b55"
          "1b5b56"
          "1b5b42"
          "7f"
          "0d"
          "8458"
          "0d"
          "1b");
  const std::vector<DoorRecord> doors = ReadDoorList("qtdrlist.dat");
  EXPECT_EQ(doors[0].DoorName.str(), PadRight("CAF\x90 ROYALE", 20).str());
  EXPECT_EQ(doors[1].DoorName.str(), PadRight("\x84XRD", 20).str());  // LORD, moved up
  EXPECT_EQ(doors[2].DoorName.str(), PadRight("EMPTY", 20).str());
}

// A wrong value is refused before the terminal or the door list is touched,
// with a line that names the setting and its values.
TEST(EditorCharsetSettingTest, AWrongValueEndsTheRunAndTouchesNothing) {
  ScopedTempDir dir;
  for (const char* wrong : {"latin1", "utf8", "437", "cp437 "}) {
    RunOptions options;
    options.environment = {std::string(kCharsetSetting) + "=" + wrong, "TERM=syncterm"};
    const RunResult run = RunDoorTallyBinary({"/E"}, options);
    EXPECT_EQ(run.status, 78) << wrong;
    EXPECT_EQ(run.output, std::string(kStartupBanner) +
                              "\nERROR :DOORTALLY_CHARSET MUST BE UNSET, cp437 OR utf-8\n");
    EXPECT_FALSE(FileExists("qtdrlist.dat"));
  }
}

}  // namespace
}  // namespace doortally
