/*
 * Runs insert, delete, rename and save against a real qtdrlist.dat and compares the file byte for
 * byte with records built in memory. The fixture's Start writes the list and loads the name table;
 * an operation then works on both, so most tests check the file first and the table after it.
 * Rename reads keys and draws, so it needs the console reset, the windows set up and a scripted
 * terminal attached before the call. The last two tests change the file behind a loaded table to
 * see how an operation fails.
 */
#include "editor/list_operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/list_operations_fixture.h"
#include "fake_terminal.h"
#include "files/run_error.h"
#include "screen_dump.h"
#include "test_files.h"
#include "text/text_fields.h"
#include "windows/window_stack.h"

namespace doortally {
namespace {

using namespace doortally::testing;

// Doors A to E in a list of five records, the result of each move spelled out
// ('_' a free slot): a shared formula for the expectation would hide an
// off-by-one that the code shares with it.
TEST_F(ListOperationsTest, InsertAndDeleteMoveWholeRecordsWithTheirStatistics) {
  // The function pointer lets one loop drive both operations. Each letter of `after` stands for
  // one record, its position being the door number less one.
  struct Case {
    void (*operation)(int, DoorNameTable&);
    const char* what;
    int door;
    std::string_view after;
  };
  // Insert at 3 moves C to 4 and D to 5, and E falls out: AB_CD. Delete at 3 moves D and E up and
  // frees slot 5: ABDE_. At door 5 nothing is left to shift, so both give ABCD_.
  const Case cases[] = {
      {&InsertDoor, "insert", 1, "_ABCD"}, {&InsertDoor, "insert", 3, "AB_CD"},
      {&InsertDoor, "insert", 5, "ABCD_"}, {&DeleteDoor, "delete", 1, "BCDE_"},
      {&DeleteDoor, "delete", 3, "ABDE_"}, {&DeleteDoor, "delete", 5, "ABCD_"},
  };
  const std::vector<DoorRecord> doors = PlayedList(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.door));
    WriteFileBytes("qtdrlist.dat", DoorListBytes(doors));
    // The table has kRecordCount entries though the file has five records, so the entries from 6
    // on are set blank. Doors count from 1, the vector from 0.
    for (int door = 1; door <= kRecordCount; ++door) {
      table_[door] = door <= 5 ? doors[door - 1].DoorName : BlankDoorName();
    }
    c.operation(c.door, table_);
    std::vector<DoorRecord> expected;
    for (const char letter : c.after) {
      // 'C' - 'A' is 2, which picks door 3 with its statistics and the bytes behind its names.
      expected.push_back(letter == '_' ? BlankDoorRecord() : doors[letter - 'A']);
    }
    ExpectListIs(expected);
    for (int door = 1; door <= 5; ++door) {
      EXPECT_EQ(Name(door), expected[door - 1].DoorName.str()) << "entry " << door;
    }
  }
}

TEST_F(ListOperationsTest, TheLastOfNineHundredNinetyNineDoorsDropsOutOrBecomesFree) {
  Start(999);
  InsertDoor(999, table_);
  std::vector<DoorRecord> expected = original_;
  expected.pop_back();
  expected.push_back(BlankDoorRecord());
  ExpectListIs(expected);
  // A fresh list is needed here: the insert has already freed slot 999, so a delete that did
  // nothing would pass.
  Start(999);
  DeleteDoor(999, table_);
  ExpectListIs(expected);
  EXPECT_EQ(Name(999), BlankDoorName().str());
}

TEST_F(ListOperationsTest, InsertThenDeleteGivesBackTheListWithTheLastDoorFree) {
  Start(999);
  InsertDoor(300, table_);
  // The insert moves doors 300 to 998 down by one and drops 999; the delete moves them back, which
  // leaves slot 999 with nothing to fill it.
  DeleteDoor(300, table_);
  std::vector<DoorRecord> expected = original_;
  expected.pop_back();  // not assigned over: that would keep the old bytes behind the names
  expected.push_back(BlankDoorRecord());
  ExpectListIs(expected);
  EXPECT_EQ(Name(999), BlankDoorName().str());
  EXPECT_EQ(Name(300), original_[299].DoorName.str());
}

// What lies past door 999 is no door: insert and delete shift the 999 doors
// only and keep every byte after them.
TEST_F(ListOperationsTest, BytesPastTheLastDoorStayAsTheyAre) {
  const std::string fragment = "TAIL-FRAGMENT";
  // Part of a record, two whole records with a part behind them, and a single zero byte. The whole
  // records look like doors, yet a delete must not pull the first of them into slot 999.
  const std::string tails[] = {
      fragment,
      Bytes(PlayedDoor(999)) + Bytes(PlayedDoor(1000)) + fragment,
      std::string(1, '\0'),
  };
  std::vector<DoorRecord> inserted = PlayedList(999);
  inserted.insert(inserted.begin(), BlankDoorRecord());
  inserted.pop_back();
  std::vector<DoorRecord> deleted = PlayedList(999);
  deleted.erase(deleted.begin());
  deleted.push_back(BlankDoorRecord());
  for (const std::string& tail : tails) {
    // Both operations work at door 1, so the shift runs through the whole list right up to the
    // tail.
    for (auto [operation, expected] :
         {std::pair{&InsertDoor, &inserted}, {&DeleteDoor, &deleted}}) {
      SCOPED_TRACE(std::to_string(tail.size()) + " bytes past door 999");
      Start(999);
      WriteFileBytes("qtdrlist.dat", DoorListBytes(original_) + tail);
      operation(1, table_);
      const std::string list = ReadFileBytes("qtdrlist.dat");
      EXPECT_TRUE(list == DoorListBytes(*expected) + tail)
          << WhereTheyDiffer(list, DoorListBytes(*expected) + tail);
      // After the insert this is the name of the old door 998, after the delete a blank one.
      EXPECT_EQ(Name(999), expected->back().DoorName.str());
    }
  }
}

TEST_F(ListOperationsTest, RenameStoresUpperCasePaddedNameAndKeepsTheRest) {
  Start(999);
  // A 25-character name with statistics; the new name is shorter.
  DoorRecord long_name = original_[998];
  long_name.DoorName = "THE LONGEST DOOR NAME XYZ";
  original_[998] = long_name;
  WriteFileBytes("qtdrlist.dat", DoorListBytes(original_));
  LoadDoorNames(table_);

  ResetConsole();
  InitWindows();
  // Taken after the windows are set up and before the rename, so the comparison at the end shows
  // that the pop-up is gone.
  const ScreenBuffer before = Screen();
  std::vector<KeyStroke> keys = TypedText("galaxy");
  // Six typed letters replace the first six of 25 characters; 19 deletes remove the rest.
  keys.insert(keys.end(), 19, kKeyDel);
  keys.push_back(kKeyEnter);
  ScopedFakeTerminal terminal(keys);
  EXPECT_EQ(RenameDoor(999, table_), 13);

  const std::string name = "GALAXY" + std::string(15, ' ');
  EXPECT_EQ(Name(999), name);
  std::string expected = Bytes(long_name);
  // The first byte is the name's length: it falls from 25 to 21, six letters and 15 spaces.
  expected[0] = 21;
  expected.replace(1, 21, name);  // bytes 22..25 keep the old name's " XYZ"
  EXPECT_EQ(FileRecord(ReadFileBytes("qtdrlist.dat"), 998), expected);
  original_.pop_back();
  original_.push_back(RecordFrom(expected));
  ExpectListIs(original_);

  // The pop-up as the user saw it at the first key, then the screen put back.
  const Frame& first = terminal.terminal().frames().front();
  // The row is 70 cells wide, 68 between the corners. The title takes 15 of the other 53, so the
  // odd cell goes to its left: 27 and 26.
  EXPECT_EQ(RowText(first.screen, 5, 5, 70),
            "╔" + Repeat("═", 27) + "ENTER DOOR NAME" + Repeat("═", 26) + "╗");
  EXPECT_EQ(RowText(first.screen, 6, 5, 70),
            "║THE LONGEST DOOR NAME XYZ" + std::string(43, ' ') + "║");
  EXPECT_EQ(RowText(first.screen, 7, 5, 70),
            "╚" + Repeat("═", 23) + "[e.g. GALAXY OF CRAGS]" + Repeat("═", 23) + "╝");
  // One border cell, 25 field cells from column 6 to 30, then the window's own colour again.
  EXPECT_EQ(RowAttrs(first.screen, 6, 5, 27), "1F" + Repeat("70", 25) + "1F");
  EXPECT_EQ((std::pair{first.cursor_column, first.cursor_row}), (std::pair{6, 6}));
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(CurrentAttr(), 0x07);
}

// Takes the vector by value, so a table row can add its closing key to typed text in one
// expression.
std::vector<KeyStroke> Keys(std::vector<KeyStroke> keys, KeyStroke last) {
  keys.push_back(last);
  return keys;
}

TEST_F(ListOperationsTest, RenameStoresTheTextWhicheverKeyEndsTheField) {
  struct Case {
    std::vector<KeyStroke> keys;
    std::string name;
    int exit_code;
  };
  // Esc does not cancel: the edited text is stored all the same. Short names are padded to 21, so
  // eight deletes leave 21 spaces, not an empty name, while 25 letters are stored whole. The exit
  // code is the character for Esc and Enter, the scan code for the arrows.
  const Case cases[] = {
      {{Typed('x'), kKeyEsc}, "XOOR 001" + std::string(13, ' '), 27},
      {{Typed('x'), kKeyUp}, "XOOR 001" + std::string(13, ' '), 72},
      {{kKeyDown}, "DOOR 001" + std::string(13, ' '), 80},
      {{kKeyDel, kKeyDel, kKeyDel, kKeyDel, kKeyDel, kKeyDel, kKeyDel, kKeyDel, kKeyEnter},
       std::string(21, ' '),
       13},
      // The field holds 25 characters, as the record does; a 26th is refused.
      {Keys(TypedText("abcdefghijklmnopqrstuvwxy"), kKeyEnter), "ABCDEFGHIJKLMNOPQRSTUVWXY", 13},
      {Keys(TypedText("abcdefghijklmnopqrstuvwxyz"), kKeyEnter), "ABCDEFGHIJKLMNOPQRSTUVWXY", 13},
  };
  for (const Case& c : cases) {
    Start(999);
    ResetConsole();
    InitWindows();
    ScopedFakeTerminal terminal(c.keys);
    EXPECT_EQ(RenameDoor(1, table_), c.exit_code);
    EXPECT_EQ(Name(1), c.name);
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].DoorName.str(), c.name);
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 1000);
  }
}

TEST_F(ListOperationsTest, SaveWritesNamesAndKeepsStatisticsStoredMeanwhile) {
  Start(999);
  table_[5] = "NEW NAME             ";
  // Another node records a play of door 5 while the editor runs.
  std::vector<DoorRecord> changed = original_;
  changed[4].TimesPlayed = 4242;
  changed[4].LastPlayer = "SOMEONE ELSE";
  // The file is now newer than the table. Only the name may come from the table; a save from
  // records read earlier would bring back 1004 plays.
  WriteFileBytes("qtdrlist.dat", DoorListBytes(changed));

  ResetConsole();
  SetCurrentAttr(0x70);
  // The save is handed its own copy, so table_ stays usable.
  SaveDoorNames(std::make_unique<DoorNameTable>(table_));
  const std::vector<DoorRecord> saved = ReadDoorList("qtdrlist.dat");
  EXPECT_EQ(saved[4].DoorName.str(), "NEW NAME             ");
  EXPECT_EQ(saved[4].TimesPlayed, 4242);
  EXPECT_EQ(saved[4].LastPlayer.str(), "SOMEONE ELSE");
  changed[4].DoorName = "NEW NAME             ";
  ExpectListIs(changed);
  // The save leaves a screen of spaces in the attribute that was current when it was called.
  for (const Cell& cell : Screen()) ASSERT_EQ(cell, (Cell{' ', 0x70}));
}

TEST_F(ListOperationsTest, RemovedListIsErrorTwoAtTheNextOperation) {
  Start(999);
  ASSERT_TRUE(std::filesystem::remove("qtdrlist.dat"));
  EXPECT_EQ(RunErrorOf([&] { InsertDoor(1, table_); }), kFileNotFound);
  EXPECT_EQ(RunErrorOf([&] { DeleteDoor(1, table_); }), kFileNotFound);
  EXPECT_EQ(RunErrorOf([&] { SaveDoorNames(std::make_unique<DoorNameTable>(table_)); }),
            kFileNotFound);
  ResetConsole();
  InitWindows();
  ScopedFakeTerminal terminal({kKeyEnter});
  EXPECT_EQ(RunErrorOf([&] { RenameDoor(1, table_); }), kFileNotFound);
  EXPECT_FALSE(FileExists("qtdrlist.dat"));
  // A table changed before the file was opened would show here: blank after the insert, DOOR 002
  // after the delete.
  EXPECT_EQ(Name(1), "DOOR 001" + std::string(13, ' '));
}

TEST_F(ListOperationsTest, ListShortenedMeanwhileIsErrorHundredAndStaysAsItWas) {
  Start(999);
  const std::string short_list = DoorListBytes(PlayedList(10));
  WriteFileBytes("qtdrlist.dat", short_list);
  for (auto operation : {&InsertDoor, &DeleteDoor}) {
    // The table still knows 999 doors, but the file ends after 10, so door 11 is the first that
    // cannot be read.
    EXPECT_EQ(RunErrorOf([&] { operation(11, table_); }), kReadPastEnd);
    EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), short_list);
  }
  // The save writes the names the file still holds, then reports the rest.
  table_[1] = "FIRST                ";
  EXPECT_EQ(RunErrorOf([&] { SaveDoorNames(std::make_unique<DoorNameTable>(table_)); }),
            kReadPastEnd);
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].DoorName.str(), "FIRST                ");
  // The save must not lengthen the file to make room for the remaining names.
  EXPECT_EQ(ReadDoorList("qtdrlist.dat").size(), 10u);
}

}  // namespace
}  // namespace doortally
