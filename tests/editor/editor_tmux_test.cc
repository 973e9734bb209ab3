// `doortally /E` as a sysop uses it: the real binary in a tmux pane, keys
// typed with send-keys, the screen read back with capture-pane, and the door
// list file checked byte for byte after each run. Every ending must leave the
// terminal as it was found. Skipped only where tmux is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/folder_claim.h"
#include "shell/banner.h"
#include "test_support.h"
#include "text/text_fields.h"
#include "tmux_pane.h"

namespace doortally {
namespace {

using namespace doortally::testing;

// The PC colours as an ANSI terminal numbers them: PC blue (1) is ANSI 4,
// PC red (4) is ANSI 1; the bright half follows the dark half.
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// A cell of PC attribute `attr` on the terminal; 0x07 is the terminal's default.
Colours ShownAs(std::uint8_t attr) {
  if (attr == 0x07) return {};
  return {kAnsiOfPc[attr & 0x0F], kAnsiOfPc[(attr >> 4) & 0x07]};
}
const Colours kHighlight = ShownAs(0x70);
const Colours kFreeSlot = ShownAs(0x0E);

std::string Padded(const std::string& name) { return PadRight(name, 20).str(); }

std::string DoorLabel(int door) {
  char text[16];
  std::snprintf(text, sizeof text, "DOOR %03d", door);
  return text;
}

// 999 doors named DOOR 001 .., each played as often as its number.
std::vector<DoorRecord> NumberedList() {
  std::vector<DoorRecord> records(kRecordCount, BlankDoorRecord());
  for (int k = 0; k < kRecordCount; ++k) {
    records[static_cast<std::size_t>(k)].DoorName = Padded(DoorLabel(k + 1));
    records[static_cast<std::size_t>(k)].TimesPlayed = static_cast<std::uint16_t>(k + 1);
  }
  return records;
}

// The grid slot of door k in the view that starts at `top`: column, row.
struct Slot {
  int col;
  int row;
};
Slot SlotOf(int k, int top) { return {2 + 22 * ((k - top) / 14), 12 + (k - top) % 14}; }

std::string NumberField(const PaneScreen& s) { return s.Text(10, 68, 12); }
std::string GameNum(int door) {
  char text[16];
  std::snprintf(text, sizeof text, "GAME NUM:%03d", door);
  return text;
}

std::string SlotText(const PaneScreen& s, int k, int top, int count = 8) {
  const Slot slot = SlotOf(k, top);
  return s.Text(slot.row, slot.col, count);
}

// The doors of the view at `top` drawn highlighted (by their first cell).
std::vector<int> Highlighted(const PaneScreen& s, int top) {
  std::vector<int> doors;
  for (int k = top; k < top + 42; ++k) {
    const Slot slot = SlotOf(k, top);
    if (s.ColoursAt(slot.row, slot.col) == kHighlight) doors.push_back(k);
  }
  return doors;
}

// The report a run leaves on the normal screen: these lines and nothing else.
bool ShowsOnly(const PaneScreen& s, const std::vector<std::string>& lines) {
  for (int r = 1; r <= s.rows(); ++r) {
    const std::size_t i = static_cast<std::size_t>(r - 1);
    if (s.Row(r) != (i < lines.size() ? lines[i] : "")) return false;
  }
  return true;
}

class EditorTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed; the tmux tests need it";
  }
  // Starts the editor on this door list (none: it creates one) and waits for
  // the first frame; null when it does not come.
  std::unique_ptr<EditorPane> Start(const std::vector<DoorRecord>* records) {
    auto pane = std::make_unique<EditorPane>(dir_.path());
    if (records != nullptr) WriteFileBytes(pane->DoorListPath(), DoorListBytes(*records));
    pane->Launch();
    if (!pane->WaitForText("GAME NUM:001")) return nullptr;
    return pane;
  }
  std::string DoorList(const EditorPane& pane) { return ReadFileBytes(pane.DoorListPath()); }
  // The run ends with this status, the banner and this error line alone on
  // the normal screen, and the terminal as it was found.
  void ExpectEndsWithError(EditorPane& pane, int status, const std::string& error_line) {
    EXPECT_EQ(pane.WaitForExit(), status);
    EXPECT_TRUE(pane.WaitFor(
        [&](const PaneScreen& s) {
          return ShowsOnly(s, {std::string(kStartupBanner), error_line});
        },
        "the banner and " + error_line));
    EXPECT_EQ(pane.TerminalState(), EditorPane::kRestored);
  }
  // Esc in the grid: the save, a normal end, and the list as expected.
  void LeaveWithEsc(EditorPane& pane, const std::vector<DoorRecord>& expected) {
    pane.Keys({"Escape"});
    EXPECT_EQ(pane.WaitForExit(), 0);
    EXPECT_EQ(DoorList(pane), DoorListBytes(expected));
  }

  ScopedTempDir dir_;
};

TEST_F(EditorTmuxTest, NewListIsCreatedAndShownAsTheModelDrawsIt) {
  auto pane = Start(nullptr);
  ASSERT_TRUE(pane);
  EXPECT_EQ(DoorList(*pane), DoorListBytes(DoorListWithNames({})));
  const PaneScreen s = pane->Capture();
  EXPECT_EQ(NumberField(s), "GAME NUM:001");
  EXPECT_EQ(s.ColoursAt(10, 77), ShownAs(0x0F));
  for (int k = 1; k <= 42; ++k) {
    const Slot slot = SlotOf(k, 1);
    EXPECT_EQ(s.Text(slot.row, slot.col, 21), "EMPTY" + std::string(16, ' ')) << "door " << k;
    for (int c = slot.col; c < slot.col + 20; ++c) {
      ASSERT_EQ(s.ColoursAt(slot.row, c), k == 1 ? kHighlight : kFreeSlot)
          << "door " << k << ", column " << c;
    }
  }

  // Every glyph and colour on the terminal is the model's first screen, as
  // the fake-terminal test records it: CP437 glyphs and the PC colour order.
  const std::string golden = ReadFileBytes(TestDataPath("golden/editor_screen.txt"));
  const std::size_t split = golden.find("\n\n");
  ASSERT_NE(split, std::string::npos);
  const PaneScreen glyphs = PaneScreen::Parse(golden.substr(0, split));
  const PaneScreen attrs = PaneScreen::Parse(golden.substr(split + 2));
  ASSERT_EQ(glyphs.rows(), 25);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(s.Text(r, 1, 80), glyphs.Text(r, 1, 80)) << "row " << r;
    for (int c = 1; c <= 80; ++c) {
      const auto attr =
          static_cast<std::uint8_t>(std::stoi(attrs.Text(r, 2 * c - 1, 2), nullptr, 16));
      if (s.ColoursAt(r, c) != ShownAs(attr)) {
        ADD_FAILURE() << "row " << r << ", column " << c << ": " << ToString(s.ColoursAt(r, c))
                      << " for attribute " << attrs.Text(r, 2 * c - 1, 2);
        break;  // one per row is enough to see the fault
      }
    }
  }
}

TEST_F(EditorTmuxTest, ArrowPageAndCapitalLetterKeysMoveTheHighlight) {
  const std::vector<DoorRecord> records = NumberedList();
  auto pane = Start(&records);
  ASSERT_TRUE(pane);
  struct Step {
    std::vector<std::string> keys;
    int selected;
    int top;
  };
  const std::vector<std::string> forty_downs(40, "Down");
  const Step steps[] = {
      {{"Down"}, 2, 1},
      {{"Right"}, 16, 1},
      {{"NPage"}, 58, 43},
      {{"Left"}, 44, 43},
      {{"PPage"}, 2, 1},
      {{"Up"}, 1, 1},
      // The capital letters share the codes of the arrows and pages.
      {{"M"}, 15, 1},
      {{"P"}, 16, 1},
      {{"Q"}, 58, 43},
      {{"K"}, 44, 43},
      {{"I"}, 2, 1},
      {{"H"}, 1, 1},
      // Lower-case letters do nothing: only the Down after them moves.
      {{"h", "k", "m", "p", "q", "i", "Down"}, 2, 1},
      {forty_downs, 42, 1},
      // Past the view's last entry the grid flows by one place.
      {{"Down"}, 43, 2},
      {{"PPage"}, 1, 1},
  };
  for (const Step& step : steps) {
    pane->Keys(step.keys);
    const std::string what = step.keys.front() + " to door " + std::to_string(step.selected);
    ASSERT_TRUE(pane->WaitFor(
        [&](const PaneScreen& s) {
          return NumberField(s) == GameNum(step.selected) &&
                 Highlighted(s, step.top) == std::vector<int>{step.selected} &&
                 SlotText(s, step.selected, step.top) == DoorLabel(step.selected) &&
                 SlotText(s, step.top, step.top) == DoorLabel(step.top);
        },
        what));
    if (step.top == 2) {  // the view 2..43: door 43 bottom right, door 15 bottom left
      const PaneScreen s = pane->Capture();
      EXPECT_EQ(s.Text(25, 46, 8), "DOOR 043");
      EXPECT_EQ(s.Text(25, 2, 8), "DOOR 015");
    }
  }
  LeaveWithEsc(*pane, records);
}

TEST_F(EditorTmuxTest, HomeAndEndReachTheEndsOfTheListAndOfTheName) {
  std::vector<DoorRecord> records = NumberedList();
  auto pane = Start(&records);
  ASSERT_TRUE(pane);
  struct Step {
    std::vector<std::string> keys;
    int selected;
    int top;
  };
  // The letters G and O share the scan codes of Home and End: typed, they do
  // nothing, and the arrow after each shows where the selection was.
  const Step steps[] = {
      {{"Down", "Down", "G", "Down"}, 4, 1},
      {{"O", "Up"}, 3, 1},
      {{"End"}, 999, 958},
      {{"Home"}, 1, 1},
  };
  for (const Step& step : steps) {
    pane->Keys(step.keys);
    ASSERT_TRUE(pane->WaitFor(
        [&](const PaneScreen& s) {
          return NumberField(s) == GameNum(step.selected) &&
                 Highlighted(s, step.top) == std::vector<int>{step.selected} &&
                 SlotText(s, step.top, step.top) == DoorLabel(step.top);
        },
        step.keys.front() + " to door " + std::to_string(step.selected)));
  }

  // In the name field: End goes past the name, before its padding.
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->WaitForText("ENTER DOOR NAME"));
  pane->Keys({"End"});
  pane->Type("X");
  pane->Keys({"Home"});
  pane->Type("Z");
  ASSERT_TRUE(pane->WaitForText("║ZOOR 001X"));
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->WaitFor([](const PaneScreen& s) { return !s.Contains("ENTER DOOR NAME"); },
                            "the grid again"));
  records[0].DoorName = Padded("ZOOR 001X");
  EXPECT_EQ(DoorList(*pane), DoorListBytes(records));
  LeaveWithEsc(*pane, records);
}

TEST_F(EditorTmuxTest, RenameStoresLowerCaseInputInUpperCaseAndKeepsStatistics) {
  std::vector<DoorRecord> records = DoorListWithNames({Padded("KEEP"), Padded("LORD")});
  records[1].TimesPlayed = 12;
  records[1].LastPlayYear = 2025;
  records[1].LastPlayMonth = 11;
  records[1].LastPlayDay = 3;
  records[1].LastPlayWeekday = 1;
  records[1].LastPlayer = "SOMEONE";
  auto pane = Start(&records);
  ASSERT_TRUE(pane);

  pane->Keys({"Down", "Enter"});
  ASSERT_TRUE(pane->WaitForText("ENTER DOOR NAME"));
  PaneScreen s = pane->Capture();
  EXPECT_EQ(s.Text(5, 5, 1), "╔");
  EXPECT_EQ(s.Text(7, 74, 1), "╝");
  EXPECT_TRUE(s.Contains("[e.g. GALAXY OF CRAGS]"));
  EXPECT_EQ(s.Text(6, 5, 27), "║LORD" + std::string(22, ' '));
  EXPECT_EQ(s.ColoursAt(6, 6), kHighlight);     // the field
  EXPECT_EQ(s.ColoursAt(5, 5), ShownAs(0x1F));  // the frame

  pane->Type("starfarer");
  ASSERT_TRUE(pane->WaitForText("║starfarer   "));  // shown as typed
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->WaitFor(
      [](const PaneScreen& screen) {
        return !screen.Contains("ENTER DOOR NAME") &&
               SlotText(screen, 2, 1, 20) == "STARFARER" + std::string(11, ' ');
      },
      "the renamed door in the grid"));
  s = pane->Capture();
  EXPECT_EQ(Highlighted(s, 1), std::vector<int>{2});
  EXPECT_EQ(SlotText(s, 1, 1), "KEEP    ");

  // Stored at once: upper case, padded to 21, the statistics as they were.
  records[1].DoorName = "STARFARER" + std::string(12, ' ');
  EXPECT_EQ(DoorList(*pane), DoorListBytes(records));
  LeaveWithEsc(*pane, records);
}

TEST_F(EditorTmuxTest, RenameFieldStoresNoControlCodes) {
  // A name holding a form feed and BEL, from an older editor, stays as it is.
  std::vector<DoorRecord> records =
      DoorListWithNames({"", "OLD\x0C\x07NAME" + std::string(12, ' ')});
  auto pane = Start(&records);
  ASSERT_TRUE(pane);

  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->WaitForText("ENTER DOOR NAME"));
  pane->Type("a");
  // Tab, Ctrl-G, Ctrl-A, Ctrl-L, and glyphs whose CP437 codes are 12, 7 and 127.
  pane->Keys({"Tab", "C-g", "C-a", "C-l"});
  pane->Type("♀•⌂b");
  ASSERT_TRUE(pane->WaitForText("║ab"));
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->WaitFor([](const PaneScreen& s) { return SlotText(s, 1, 1, 3) == "AB "; },
                            "the renamed door"));
  records[0].DoorName = Padded("AB");
  EXPECT_EQ(DoorList(*pane), DoorListBytes(records));
  LeaveWithEsc(*pane, records);
}

TEST_F(EditorTmuxTest, InsertAndDeleteMoveRecordsWithTheirStatistics) {
  const std::vector<DoorRecord> records = NumberedList();
  // At door 2: a blank door before it, the last door dropped.
  std::vector<DoorRecord> inserted = records;
  inserted.insert(inserted.begin() + 1, BlankDoorRecord());
  inserted.pop_back();
  // Deleting it again: the former list with the last door free.
  std::vector<DoorRecord> restored = records;
  restored.back() = BlankDoorRecord();

  auto pane = Start(&records);

  ASSERT_TRUE(pane);
  pane->Keys({"Down"});
  ASSERT_TRUE(pane->WaitForText("GAME NUM:002"));
  struct Step {
    const char* key;
    const char* door_2;  // the name then in door 2's slot
    const char* door_3;
    const std::vector<DoorRecord>* file;
    const std::vector<DoorRecord>* backup;  // qtdrlist.bak: the list before the step
  };
  const Step steps[] = {
      {"IC", "EMPTY   ", "DOOR 002", &inserted, &records},
      {"DC", "DOOR 002", "DOOR 003", &restored, &inserted},
      {"R", "EMPTY   ", "DOOR 002", &inserted, &restored},
      {"S", "DOOR 002", "DOOR 003", &restored, &inserted},
  };
  const std::string backup = pane->board() + "/qtdrlist.bak";
  for (const Step& step : steps) {
    pane->Keys({step.key});
    ASSERT_TRUE(pane->WaitFor(
        [&](const PaneScreen& s) {
          return SlotText(s, 2, 1) == step.door_2 && SlotText(s, 3, 1) == step.door_3 &&
                 Highlighted(s, 1) == std::vector<int>{2} && NumberField(s) == "GAME NUM:002";
        },
        std::string("the list after ") + step.key));
    EXPECT_EQ(DoorList(*pane), DoorListBytes(*step.file)) << "after " << step.key;
    EXPECT_EQ(ReadFileBytes(backup), DoorListBytes(*step.backup)) << "after " << step.key;
  }
  LeaveWithEsc(*pane, restored);
}

TEST_F(EditorTmuxTest, EscWritesEveryNameAndGivesTheTerminalBack) {
  std::vector<DoorRecord> records = DoorListWithNames({Padded("KEEP")});
  auto pane = Start(&records);
  ASSERT_TRUE(pane);

  // Another node plays door 5 while the editor waits, and a stray name lands
  // in its record: the save keeps the play and writes the editor's name.
  DoorRecord played = records[4];
  played.DoorName = Padded("STRAY NAME");
  played.TimesPlayed = 9;
  played.LastPlayer = "NODE TWO";
  std::vector<DoorRecord> meanwhile = records;
  meanwhile[4] = played;
  WriteFileBytes(pane->DoorListPath(), DoorListBytes(meanwhile));

  pane->Keys({"Escape"});
  EXPECT_EQ(pane->WaitForExit(), 0);
  records[4].TimesPlayed = 9;
  records[4].LastPlayer = "NODE TWO";
  EXPECT_EQ(DoorList(*pane), DoorListBytes(records));

  ASSERT_TRUE(
      pane->WaitFor([](const PaneScreen& s) { return ShowsOnly(s, {std::string(kClosingBanner)}); },
                    "the closing banner alone"));
  EXPECT_EQ(pane->TerminalState(), EditorPane::kRestored);
  // In the colours of the last name drawn, door 42, a free slot.
  EXPECT_EQ(pane->Capture().ColoursAt(1, 1), kFreeSlot);
}

TEST_F(EditorTmuxTest, EscInTheRenameFieldStoresTheTextAndLeaves) {
  auto pane = Start(nullptr);
  ASSERT_TRUE(pane);
  pane->Keys({"Enter"});
  ASSERT_TRUE(pane->WaitForText("ENTER DOOR NAME"));
  pane->Type("x");
  ASSERT_TRUE(pane->WaitForText("║xMPTY"));
  pane->Keys({"Escape"});
  EXPECT_EQ(pane->WaitForExit(), 0);

  std::vector<DoorRecord> records = DoorListWithNames({"XMPTY" + std::string(16, ' ')});
  EXPECT_EQ(DoorList(*pane), DoorListBytes(records));
  ASSERT_TRUE(
      pane->WaitFor([](const PaneScreen& s) { return ShowsOnly(s, {std::string(kClosingBanner)}); },
                    "the closing banner alone"));
  EXPECT_EQ(pane->TerminalState(), EditorPane::kRestored);
  EXPECT_EQ(pane->Capture().ColoursAt(1, 1), Colours{});  // the colours the pop-up restored
}

TEST_F(EditorTmuxTest, BreaksEndAtOnceWithNothingHalfWritten) {
  std::vector<DoorRecord> records = DoorListWithNames({Padded("KEEP")});
  records[0].TimesPlayed = 4;
  std::vector<DoorRecord> inserted = records;
  inserted.insert(inserted.begin(), BlankDoorRecord());
  inserted.pop_back();

  struct Case {
    const char* what;
    std::function<void(EditorPane&)> act;
  };
  const Case cases[] = {
      {"Ctrl-C in the rename field",
       [](EditorPane& pane) {
         pane.Keys({"Enter"});
         pane.Type("zzz");
         ASSERT_TRUE(pane.WaitForText("║zzzTY"));
         pane.Keys({"C-c"});
       }},
      {"TERM in the key loop", [](EditorPane& pane) { pane.Signal(SIGTERM); }},
      {"HUP in the key loop", [](EditorPane& pane) { pane.Signal(SIGHUP); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pane = Start(&records);
    ASSERT_TRUE(pane);
    pane->Keys({"IC"});  // one operation done before the break
    ASSERT_TRUE(pane->WaitFor([](const PaneScreen& s) { return SlotText(s, 2, 1) == "KEEP    "; },
                              "the insert"));
    c.act(*pane);
    EXPECT_EQ(pane->WaitForExit(), 255);
    ASSERT_TRUE(pane->WaitFor(
        [](const PaneScreen& s) { return ShowsOnly(s, {std::string(kStartupBanner)}); },
        "the banner alone"));
    EXPECT_EQ(pane->TerminalState(), EditorPane::kRestored);
    EXPECT_EQ(DoorList(*pane), DoorListBytes(inserted));
    EXPECT_EQ(Listing(pane->board()), std::vector<std::string>{"qtdrlist.dat"});
  }
}

// One editor at a time on a door list, while every node goes on playing; on
// both lock branches, so CI runs these with the flock build too.
class OneEditorTest : public EditorTmuxTest {
 protected:
  // A board of numbered doors with a template and a node, as plays need it.
  std::string MakePlayableBoard() {
    const std::string board = dir_.path() + "/board";
    mkdir(board.c_str(), 0755);
    InFolder in(board);
    MakeBoard({.doors = NumberedList()});
    return board;
  }
  // Another editor on `board`, with its pane's own files in a folder of its own.
  std::unique_ptr<EditorPane> Second(const std::string& board) {
    const std::string scratch = dir_.path() + "/pane" + std::to_string(++panes_);
    mkdir(scratch.c_str(), 0755);
    auto pane = std::make_unique<EditorPane>(scratch, board);
    pane->Launch();
    return pane;
  }
  // Runs the binary in `folder` and gives it back.
  struct InFolder {
    explicit InFolder(const std::string& folder) : back(std::filesystem::current_path()) {
      std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(back); }
    std::filesystem::path back;
  };

  int panes_ = 0;
};

TEST_F(OneEditorTest, ASecondEditorIsRefusedAtOnceWhilePlaysGoOn) {
  const std::string board = MakePlayableBoard();
  auto first = Start(nullptr);  // the board's list
  ASSERT_TRUE(first);
  const std::string list = DoorList(*first);

  // The same list from its own folder, and through a link from another one.
  const std::string elsewhere = dir_.path() + "/elsewhere";
  mkdir(elsewhere.c_str(), 0755);
  ASSERT_EQ(symlink((board + "/qtdrlist.dat").c_str(), (elsewhere + "/qtdrlist.dat").c_str()), 0);
  for (const std::string& folder : {board, elsewhere}) {
    SCOPED_TRACE("a second editor in " + folder);
    const std::vector<std::string> files = Listing(folder);
    auto second = Second(folder);
    ExpectEndsWithError(*second, 5, "ERROR :FILE ACCESS DENIED");
    EXPECT_EQ(DoorList(*first), list);
    EXPECT_EQ(Listing(folder), files);
  }

  // A play while the editor is open is counted at once.
  {
    InFolder in(board);
    EXPECT_EQ(RunDoorTallyBinary({"node1", "3", "doors.ans"}).status, 0);
  }
  const std::vector<DoorRecord> played = ReadDoorList(first->DoorListPath());
  ASSERT_EQ(played.size(), static_cast<std::size_t>(kRecordCount));
  EXPECT_EQ(played[2].TimesPlayed, 4);
  EXPECT_EQ(played[2].LastPlayer.str(), "NIGHT OWL");
  std::vector<DoorRecord> expected = NumberedList();
  expected[2] = played[2];  // dated today

  // The editor's insert moves the played door with its play; once it has
  // ended, the next editor opens.
  first->Keys({"IC"});
  ASSERT_TRUE(first->WaitFor([](const PaneScreen& s) { return SlotText(s, 2, 1) == "DOOR 001"; },
                             "the insert"));
  expected.insert(expected.begin(), BlankDoorRecord());
  expected.pop_back();
  LeaveWithEsc(*first, expected);
  auto next = Second(board);
  ASSERT_TRUE(next->WaitForText("GAME NUM:001"));
  LeaveWithEsc(*next, expected);
}

TEST_F(OneEditorTest, AnEditorKilledWithSigkillLeavesTheListFree) {
  const std::vector<DoorRecord> records = NumberedList();
  auto killed = Start(&records);
  ASSERT_TRUE(killed);
  killed->Signal(SIGKILL);
  EXPECT_EQ(killed->WaitForExit(), 128 + SIGKILL);

  auto next = Second(killed->board());
  ASSERT_TRUE(next->WaitForText("GAME NUM:001"));
  LeaveWithEsc(*next, records);
  EXPECT_EQ(Listing(next->board()), std::vector<std::string>{"qtdrlist.dat"});
}

TEST_F(EditorTmuxTest, ResizeBelowTheScreenShowsTheNoticeAndBackRedraws) {
  auto pane = Start(nullptr);
  ASSERT_TRUE(pane);
  const PaneScreen first = pane->Capture();
  pane->Resize(60, 20);
  ASSERT_TRUE(pane->WaitFor(
      [](const PaneScreen& s) {
        return ShowsOnly(s, {"DoorTally needs 80 x 25.", "This terminal is 60 x 20.",
                             "Please enlarge it.", "Esc: save and leave.",
                             "Ctrl-C: leave at once."});
      },
      "the small-terminal notice"));
  pane->Resize(80, 25);
  ASSERT_TRUE(pane->WaitFor([&](const PaneScreen& s) { return s == first; }, "the whole screen"));
  pane->Keys({"Down"});
  ASSERT_TRUE(pane->WaitForText("GAME NUM:002"));
  pane->Keys({"Escape"});
  EXPECT_EQ(pane->WaitForExit(), 0);
  EXPECT_EQ(pane->TerminalState(), EditorPane::kRestored);
}

// Esc leaves as the notice says, also from a name being typed in the pop-up.
TEST_F(EditorTmuxTest, EscFromTheNoticeSavesAndLeaves) {
  auto pane = Start(nullptr);
  ASSERT_TRUE(pane);
  pane->Keys({"Enter"});
  pane->Type("ZORK");
  ASSERT_TRUE(pane->WaitForText("ZORK"));
  pane->Resize(40, 10);
  ASSERT_TRUE(pane->WaitForText("Esc: save and leave."));
  pane->Keys({"Escape"});
  EXPECT_EQ(pane->WaitForExit(), 0);
  EXPECT_EQ(ReadDoorList(pane->DoorListPath())[0].DoorName.str(), Padded("ZORKY"));  // over EMPTY
  EXPECT_EQ(pane->TerminalState(), EditorPane::kRestored);
}

TEST_F(EditorTmuxTest, DoorListRemovedWhileRunningIsErrorTwoAtTheNextOperation) {
  auto pane = Start(nullptr);
  ASSERT_TRUE(pane);
  ASSERT_EQ(unlink(pane->DoorListPath().c_str()), 0);
  pane->Keys({"Down"});  // moving needs no file
  ASSERT_TRUE(pane->WaitForText("GAME NUM:002"));
  pane->Keys({"IC"});
  ExpectEndsWithError(*pane, 2, "ERROR :FILE NOT FOUND");
  EXPECT_TRUE(Listing(pane->board()).empty());  // nothing made up in its place
}

}  // namespace
}  // namespace doortally
