// The editor end to end on a fake terminal: the screens it shows, what the
// keys do, and what it leaves in the door list.
//
// The whole first screen is compared with tests/data/golden/editor_screen.txt
// (glyphs, a blank line, attributes). After a deliberate change of the screen,
// regenerate it with:
//   GENERATE=1 ./build/doortally_test --gtest_filter='DoorListEditorTest.NewList*'
// and review the diff before committing it.
#include "editor/door_list_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_terminal.h"
#include "files/run_error.h"
#include "screen_dump.h"
#include "test_files.h"
#include "text/text_fields.h"

namespace doortally {
namespace {

using namespace doortally::testing;

std::string Padded(const std::string& name) { return PadRight(name, 20).str(); }

std::vector<std::string> NumberedNames(int count) {
  std::vector<std::string> names;
  for (int door = 1; door <= count; ++door) {
    char text[16];
    std::snprintf(text, sizeof text, "DOOR %03d", door);
    names.push_back(Padded(text));
  }
  return names;
}

// Where door k of the view starting at `top` is drawn: column, row.
std::pair<int, int> GridCell(int k, int top) {
  const int n = k - top;
  return {2 + 22 * (n / 14), 12 + n % 14};
}

class DoorListEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsole(); }

  // Runs the editor to its end on these keys; the frames stay for checks.
  void Run(std::vector<KeyStroke> keys) {
    terminal_.reset();  // detaches the previous one before the next attaches
    terminal_ = std::make_unique<ScopedFakeTerminal>(std::move(keys));
    DoorListEditor();
  }
  const std::vector<Frame>& frames() const { return terminal_->terminal().frames(); }

  ScopedTempDir dir_;
  std::unique_ptr<ScopedFakeTerminal> terminal_;
};

TEST_F(DoorListEditorTest, NewListShowsFreeSlotsAndMatchesTheGoldenScreen) {
  Run({kKeyEsc});
  ASSERT_EQ(ReadFileBytes("qtdrlist.dat"), DoorListBytes(DoorListWithNames({})));
  ASSERT_EQ(frames().size(), 1u);
  const ScreenBuffer& s = frames()[0].screen;

  EXPECT_EQ(RowText(s, 10, 68, 12), "GAME NUM:001");
  EXPECT_EQ(RowAttrs(s, 10, 77, 3), "0F0F0F");
  for (int k = 1; k <= 42; ++k) {
    const auto [col, row] = GridCell(k, 1);
    EXPECT_EQ(RowText(s, row, col, 21), "EMPTY" + std::string(16, ' ')) << "door " << k;
    EXPECT_EQ(RowAttrs(s, row, col, 20), Repeat(k == 1 ? "70" : "0E", 20)) << "door " << k;
  }

  const std::string golden_path = TestDataPath("golden/editor_screen.txt");
  const std::string dump =
      ScreenText(s, 1, 1, 25, 80) + "\n\n" + ScreenAttrs(s, 1, 1, 25, 80) + "\n";
  if (std::getenv("GENERATE") != nullptr) {
    WriteFileBytes(golden_path, dump);
    GTEST_SKIP() << "wrote " << golden_path;
  }
  EXPECT_EQ(dump, ReadFileBytes(golden_path));
}

TEST_F(DoorListEditorTest, ArrowAndPageKeysMoveTheHighlight) {
  WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames(NumberedNames(999))));
  std::vector<KeyStroke> keys = {kKeyDown, kKeyPgDn, kKeyPgUp, kKeyUp};
  keys.insert(keys.end(), 41, kKeyDown);  // to door 42, the view's last
  keys.push_back(kKeyDown);
  keys.push_back(kKeyEsc);
  Run(keys);
  ASSERT_EQ(frames().size(), keys.size());  // one before each key is read

  struct Expect {
    std::size_t frame;
    int selected;
    int top;
  };
  const Expect cases[] = {{0, 1, 1}, {1, 2, 1},   {2, 44, 43}, {3, 2, 1},
                          {4, 1, 1}, {45, 42, 1}, {46, 43, 2}};
  for (const Expect& e : cases) {
    const ScreenBuffer& s = frames()[e.frame].screen;
    char number[4];
    std::snprintf(number, sizeof number, "%03d", e.selected);
    EXPECT_EQ(RowText(s, 10, 77, 3), number) << "frame " << e.frame;
    for (int k = e.top; k < e.top + 42; ++k) {
      const auto [col, row] = GridCell(k, e.top);
      char name[16];
      std::snprintf(name, sizeof name, "DOOR %03d", k);
      ASSERT_EQ(RowText(s, row, col, 20), Padded(name).substr(0, 20)) << "frame " << e.frame;
      ASSERT_EQ(RowAttrs(s, row, col, 20), Repeat(k == e.selected ? "70" : "0F", 20))
          << "frame " << e.frame << ", door " << k;
    }
  }
  // The view 2..43 puts door 43 at the bottom right and door 15 at the bottom left.
  EXPECT_EQ(RowText(frames()[46].screen, 25, 46, 8), "DOOR 043");
  EXPECT_EQ(RowText(frames()[46].screen, 25, 2, 8), "DOOR 015");
}

// Home and End move only as keys: the letters O and G share their scan codes
// as bytes and move nothing.
TEST_F(DoorListEditorTest, HomeAndEndGoToTheEndsOfTheListAndTheirLettersDoNothing) {
  WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames(NumberedNames(999))));
  Run({kKeyDown, Typed('O'), kKeyEnd, Typed('G'), kKeyHome, kKeyEsc});
  ASSERT_EQ(frames().size(), 6u);  // one before each key is read
  const int selected_after[] = {2, 2, 999, 999, 1};
  const int top_after[] = {1, 1, 958, 958, 1};
  for (std::size_t i = 0; i < 5; ++i) {
    const ScreenBuffer& s = frames()[i + 1].screen;
    char number[4];
    std::snprintf(number, sizeof number, "%03d", selected_after[i]);
    EXPECT_EQ(RowText(s, 10, 77, 3), number) << "after key " << i;
    const auto [col, row] = GridCell(selected_after[i], top_after[i]);
    EXPECT_EQ(RowAttrs(s, row, col, 20), Repeat("70", 20)) << "after key " << i;
    const auto [top_col, top_row] = GridCell(top_after[i], top_after[i]);
    char name[16];
    std::snprintf(name, sizeof name, "DOOR %03d", top_after[i]);
    EXPECT_EQ(RowText(s, top_row, top_col, 8), name) << "after key " << i;
  }
}

TEST_F(DoorListEditorTest, RenameTakesLowerCaseInputAndKeepsStatistics) {
  std::vector<DoorRecord> records = DoorListWithNames({});
  records[0].TimesPlayed = 77;
  records[0].LastPlayer = "SOMEONE";
  WriteFileBytes("qtdrlist.dat", DoorListBytes(records));
  std::vector<KeyStroke> keys = {kKeyEnter};
  for (KeyStroke key : TypedText("wind")) keys.push_back(key);
  keys.push_back(kKeyEnter);
  keys.push_back(kKeyEsc);
  Run(keys);

  // The pop-up as the first key in the field was awaited.
  EXPECT_EQ(RowText(frames()[1].screen, 6, 5, 27), "║EMPTY" + std::string(21, ' '));
  EXPECT_EQ(RowText(frames()[1].screen, 5, 33, 15), "ENTER DOOR NAME");
  // Back in the grid: the screen under the pop-up is whole again.
  const Frame& after = frames().back();
  EXPECT_EQ(RowText(after.screen, 12, 2, 20), "WINDY" + std::string(15, ' '));
  EXPECT_EQ(RowAttrs(after.screen, 12, 2, 20), Repeat("70", 20));
  EXPECT_EQ(ScreenText(after.screen, 1, 1, 11, 80), ScreenText(frames()[0].screen, 1, 1, 11, 80));
  EXPECT_EQ(ScreenText(after.screen, 13, 1, 13, 80), ScreenText(frames()[0].screen, 13, 1, 13, 80));

  const DoorRecord saved = ReadDoorList("qtdrlist.dat")[0];
  EXPECT_EQ(saved.DoorName.str(), "WINDY" + std::string(16, ' '));
  EXPECT_EQ(saved.TimesPlayed, 77);
  EXPECT_EQ(saved.LastPlayer.str(), "SOMEONE");
}

TEST_F(DoorListEditorTest, EscSavesAndClearsInTheLastAttribute) {
  struct Case {
    const char* what;
    bool named;  // numbered names instead of a new list
    std::vector<KeyStroke> keys;
    std::uint8_t attr;
  };
  std::vector<KeyStroke> to_last_visible(41, kKeyDown);
  to_last_visible.push_back(kKeyEsc);
  const Case cases[] = {
      {"free slot last drawn", false, {kKeyEsc}, 0x0E},
      {"named door last drawn", true, {kKeyEsc}, 0x0F},
      {"selection on the last visible entry", true, to_last_visible, 0x70},
      {"Esc in the rename field", true, {kKeyEnter, Typed('x'), kKeyEsc}, 0x07},
  };
  for (const Case& c : cases) {
    ResetConsole();
    unlink("qtdrlist.dat");
    if (c.named)
      WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames(NumberedNames(999))));
    Run(c.keys);
    EXPECT_EQ(terminal_->terminal().keys_read(), c.keys.size()) << c.what;
    EXPECT_EQ(CurrentAttr(), c.attr) << c.what;
    for (const Cell& cell : Screen()) ASSERT_EQ(cell, (Cell{' ', c.attr})) << c.what;
  }
  // The last case renamed door 1 and left through the save.
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].DoorName.str(), "XOOR 001" + std::string(13, ' '));
}

TEST_F(DoorListEditorTest, InsertDeleteAndKeysWithoutMeaning) {
  std::vector<DoorRecord> records = DoorListWithNames(NumberedNames(999));
  for (int k = 0; k < 999; ++k)
    records[static_cast<std::size_t>(k)].TimesPlayed = static_cast<std::uint16_t>(k);
  WriteFileBytes("qtdrlist.dat", DoorListBytes(records));
  // Ins, then nothing for r, s, F1 and x, then S deletes; R inserts, Del deletes.
  Run({kKeyIns, Typed('r'), Typed('s'), kF1, Typed('x'), Typed('S'), Typed('R'), kKeyDel, kKeyEsc});
  ASSERT_EQ(frames().size(), 9u);
  EXPECT_EQ(RowText(frames()[1].screen, 12, 2, 8), "EMPTY   ");
  EXPECT_EQ(RowText(frames()[1].screen, 13, 2, 8), "DOOR 001");
  for (std::size_t f = 2; f <= 5; ++f) EXPECT_EQ(frames()[f].screen, frames()[1].screen) << f;
  EXPECT_EQ(RowText(frames()[6].screen, 12, 2, 8), "DOOR 001");

  // Each insert was undone by the delete after it: every door kept its
  // statistics, and the door that the first insert pushed off the end is gone.
  const std::vector<DoorRecord> saved = ReadDoorList("qtdrlist.dat");
  for (int k = 0; k < 998; ++k) {
    ASSERT_EQ(saved[static_cast<std::size_t>(k)].DoorName.str(),
              records[static_cast<std::size_t>(k)].DoorName.str());
    ASSERT_EQ(saved[static_cast<std::size_t>(k)].TimesPlayed, k);
  }
  EXPECT_EQ(saved[998].DoorName.str(), BlankDoorName().str());
  EXPECT_EQ(saved[998].TimesPlayed, 0);
}

// Removes the door list once `after` keys have been read.
class RemovingTerminal : public FakeTerminal {
 public:
  RemovingTerminal(std::vector<KeyStroke> keys, std::size_t after)
      : FakeTerminal(std::move(keys)), after_(after) {}
  KeyStroke ReadKeystroke() override {
    const KeyStroke key = FakeTerminal::ReadKeystroke();
    if (keys_read() == after_) unlink("qtdrlist.dat");
    return key;
  }

 private:
  std::size_t after_;
};

TEST_F(DoorListEditorTest, ListRemovedWhileRunningIsErrorTwo) {
  RemovingTerminal terminal({kKeyDown, kKeyIns, kKeyEsc}, 1);
  AttachTerminal(&terminal);
  EXPECT_EQ(testing::RunErrorOf([] { DoorListEditor(); }), kFileNotFound);
  AttachTerminal(nullptr);
  EXPECT_EQ(terminal.keys_read(), 2u);
  EXPECT_FALSE(FileExists("qtdrlist.dat"));
}

TEST_F(DoorListEditorTest, ShortListIsErrorHundredWithNothingDrawn) {
  WriteFileBytes("qtdrlist.dat", DoorListBytes(std::vector<DoorRecord>(10, BlankDoorRecord())));
  const ScreenBuffer before = Screen();
  EXPECT_EQ(testing::RunErrorOf([&] { Run({kKeyEsc}); }), kReadPastEnd);
  EXPECT_TRUE(frames().empty());
  EXPECT_EQ(Screen(), before);
}

}  // namespace
}  // namespace doortally
