/*
 * Pins down how door names from a board's file are stored and placed into the list on disk.
 * StoredDoorName brings a name into its stored form, and PlaceDoorNames puts stored names into
 * free doors of qtdrlist.dat, sorting the outcome into placed, no_room and free_mark. The list is
 * opened by a relative name, so a test creates its ScopedTempDir before it writes the file. Most
 * checks compare list contents or dates before and after; the last test runs the whole
 * ImportDoorNames with failing system calls.
 */
#include "doorlist/door_import.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/fault_seam.h"
#include "test_files.h"

namespace doortally {
namespace {

using testing::DoorListBytes;
using testing::DoorListWithNames;
using testing::ReadDoorList;
using testing::ReadFileBytes;

// The cases fix the order of the rules: blanks at both ends go, letters become CP437 capitals, and
// the result is padded to 21 or cut at 25. "Lord" gets 17 blanks, the 24 characters of the Red
// Dragon's name get none, and a name of blanks alone stays empty instead of becoming 21 blanks.
TEST(DoorImportTest, ANameIsStoredAsTheEditorStoresATypedOne) {
  const struct {
    // Input as a board file may hold it, in UTF-8 or already in CP437. Literals are split after a
    // hex escape because a following letter such as A would be read as another hex digit.
    std::string board;
    std::string stored;
  } cases[] = {
      {"Legend of the Red Dragon", "LEGEND OF THE RED DRAGON"},
      {"Lord", "LORD                 "},  // padded to 21, as the editor pads
      {"  Lord \t", "LORD                 "},
      {"Barren Réalm",
       "BARREN R\x90"
       "ALM         "},                                // UTF-8 into CP437 capitals
      {"Drachenhöhle ✓", "DRACHENH\x99HLE ?       "},  // no CP437 form: '?'
      {"ôde",
       "\x93"
       "DE                  "},  // no CP437 capital: kept small
      {"Barren R\x82"
       "alm",
       "BARREN R\x82"
       "ALM         "},                               // CP437 already
      {"Tab\there\x1b[2J", "TAB HERE [2J         "},  // no control character stored
      {"A name far longer than twenty-five", "A NAME FAR LONGER THAN TW"},
      {"", ""},
      {" \t\r ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StoredDoorName(c.board).view(), c.stored) << c.board;
}

// Keeps order and duplicates, since PlaceDoorNames itself has to deal with repeated names.
std::vector<DoorNameText> Stored(const std::vector<std::string>& names) {
  std::vector<DoorNameText> stored;
  for (const std::string& name : names) stored.push_back(StoredDoorName(name));
  return stored;
}

// Door numbers count from 1: door 2 is records[1].
std::vector<int> DoorsOf(const DoorImport& import) {
  std::vector<int> doors;
  for (const ImportedDoor& door : import.placed) doors.push_back(door.door);
  return doors;
}

TEST(DoorImportTest, NamesGoIntoTheFirstFreeDoorsAndNothingElseChanges) {
  testing::ScopedTempDir dir;
  std::vector<DoorRecord> records = DoorListWithNames(
      {"TRADE WARS 2002", "EMPTY                ", "USURPER              ", "OLD EMPTY SLOT"});
  // Gives a taken door some content besides its name, so that the byte comparison below notices if
  // the import clears or moves it.
  records[2].TimesPlayed = 7;
  records[2].LastPlayer = "NIGHT OWL";
  // What an older, longer name left behind the free door's length byte.
  records[1].DoorName = "EMPTY                LEFTOVER";
  // Assign sets the shorter name but leaves the older bytes behind it.
  records[1].DoorName.Assign("EMPTY                ");
  // The extra bytes after the last record must survive the rewrite.
  testing::WriteFileBytes("qtdrlist.dat", DoorListBytes(records) + "TAIL");

  const DoorImport import =
      PlaceDoorNames(Stored({"Legend of the Red Dragon", "trade wars 2002", "Usurper",
                             "Barren Realm", "LORD", "Legend of the Red Dragon", "Lord"}));

  // Legend takes door 2. Trade Wars and Usurper are already doors 1 and 3. Barren Realm takes door
  // 4, because EMPTY anywhere in a name marks it free, and LORD takes door 5. The second Legend
  // and Lord match names placed moments earlier in the same run.
  EXPECT_EQ(DoorsOf(import), (std::vector<int>{2, 4, 5}));
  EXPECT_TRUE(import.no_room.empty());
  EXPECT_TRUE(import.free_mark.empty());
  // The expected list starts as a copy and changes through Assign too, so even the bytes behind a
  // name's length are compared.
  std::vector<DoorRecord> expected = records;
  expected[1].DoorName.Assign("LEGEND OF THE RED DRAGON");
  expected[3].DoorName.Assign("BARREN REALM         ");
  expected[4].DoorName.Assign("LORD                 ");
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), DoorListBytes(expected) + "TAIL");
}

TEST(DoorImportTest, NamesBeyondTheLastFreeDoorAreLeftOutAndTheRestGoIn) {
  testing::ScopedTempDir dir;
  std::vector<std::string> names(kRecordCount, "TAKEN");
  // The number makes each taken name distinct; indexes 9 and 998 then become the only free doors,
  // 10 and 999.
  for (int i = 0; i < kRecordCount; ++i) names[static_cast<std::size_t>(i)] += std::to_string(i);
  names[9] = "EMPTY";
  names[998] = "EMPTY";
  testing::WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames(names)));

  const DoorImport import = PlaceDoorNames(Stored({"One", "Two", "Three", "Four"}));

  EXPECT_EQ(DoorsOf(import), (std::vector<int>{10, 999}));
  ASSERT_EQ(import.no_room.size(), 2u);
  EXPECT_EQ(import.no_room[0].view(), StoredDoorName("Three").view());
  EXPECT_EQ(import.no_room[1].view(), StoredDoorName("Four").view());
  const std::vector<DoorRecord> after = ReadDoorList("qtdrlist.dat");
  EXPECT_EQ(after[9].DoorName.view(), StoredDoorName("One").view());
  EXPECT_EQ(after[998].DoorName.view(), StoredDoorName("Two").view());
}

// Once stored, such a name would make its own door count as free, and a later import could
// overwrite it. The name after it still gets door 2.
TEST(DoorImportTest, ANameHoldingTheFreeDoorMarkIsLeftOut) {
  testing::ScopedTempDir dir;
  const std::vector<DoorRecord> records = DoorListWithNames({"KEEP"});
  testing::WriteFileBytes("qtdrlist.dat", DoorListBytes(records));

  const DoorImport import = PlaceDoorNames(Stored({"The Empty Tomb", "Dark Forest"}));

  EXPECT_EQ(DoorsOf(import), std::vector<int>{2});
  ASSERT_EQ(import.free_mark.size(), 1u);
  EXPECT_EQ(import.free_mark[0].view(), StoredDoorName("The Empty Tomb").view());
  EXPECT_EQ(ImportReportLines(import),
            (std::vector<std::string>{
                "door 2: DARK FOREST",
                "not imported: THE EMPTY TOMB (a name holding EMPTY marks a free door)"}));
  // A partial import still reports an error, although Dark Forest was placed.
  const std::optional<ImportError> shortfall = ImportShortfall(import);
  ASSERT_TRUE(shortfall);
  EXPECT_EQ(shortfall->exit_code, kDamagedDoorFile);
  EXPECT_EQ(shortfall->message, "1 NAME NOT IMPORTED: A NAME HOLDING EMPTY MARKS A FREE DOOR");
}

TEST(DoorImportTest, AListWithNoNewNameIsNotWritten) {
  testing::ScopedTempDir dir;
  testing::WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames({"KEEP"})));
  // Dated long ago, so that any write would show in the date.
  const std::filesystem::file_time_type long_ago =
      std::filesystem::last_write_time("qtdrlist.dat") - std::chrono::hours(20 * 365 * 24);
  std::filesystem::last_write_time("qtdrlist.dat", long_ago);

  // Both names become the stored form of KEEP, which the list already has, so nothing is placed.
  EXPECT_TRUE(PlaceDoorNames(Stored({"keep", "Keep  "})).placed.empty());
  EXPECT_EQ(std::filesystem::last_write_time("qtdrlist.dat"), long_ago);
}

// Every system call of an import failed in turn, with EIO and with ENOSPC:
// the run ends with the error the call's kind gives, and the list is as it
// was or wholly imported, never half written.
TEST(DoorImportTest, EveryFailedCallOfAnImportLeavesTheListWholeAndNamesTheError) {
  // Runs one import in a fresh directory with call number fail_at failing; 0 fails none. The fault
  // is armed only after the fixtures are written and disarmed before the list is read back, so
  // only the import's own calls are hit. The first result tells whether the import got as far as
  // that call.
  const auto run = [](long fail_at, int err, std::string& list) {
    testing::ScopedTempDir dir;
    testing::WriteFileBytes("qtdrlist.dat",
                            DoorListBytes(DoorListWithNames({"KEEP", "EMPTY", "PLAYED"})));
    testing::WriteFileBytes("doors.toml", "[[door]]\nname = \"One\"\n[[door]]\nname = \"Two\"\n");
    ArmFault(fail_at, err);
    const int error = testing::RunErrorOf([] { ImportDoorNames("doors.toml"); });
    const bool hit = Faults().calls >= fail_at;
    ArmFault(0);
    list = ReadFileBytes("qtdrlist.dat");
    return std::pair(hit, error);
  };
  std::string before;
  {
    testing::ScopedTempDir dir;
    testing::WriteFileBytes("qtdrlist.dat",
                            DoorListBytes(DoorListWithNames({"KEEP", "EMPTY", "PLAYED"})));
    before = ReadFileBytes("qtdrlist.dat");
  }
  std::string imported;
  // The undisturbed run supplies the other permitted outcome. It must differ from the starting
  // list, or the check in the loop could not tell the two apart.
  ASSERT_EQ(run(0, EIO, imported).second, 0);
  ASSERT_NE(imported, before);
  for (const auto& [err, allowed] :
       {std::pair(EIO, std::set<int>{160, 161, 162}), std::pair(ENOSPC, std::set<int>{101})}) {
    long points = 0;
    // Fails the first call, then the second, and so on, until a run ends before reaching call n.
    // The number of calls therefore need not be known here.
    for (long n = 1;; ++n) {
      std::string list;
      const auto [hit, error] = run(n, err, list);
      if (!hit) break;
      ++points;
      SCOPED_TRACE("system call " + std::to_string(n) + " failed");
      EXPECT_TRUE(allowed.count(error)) << "error " << error;
      EXPECT_TRUE(list == before || list == imported);
    }
    // Without this, a loop that stopped at n = 1 because no call was counted would pass without
    // testing anything.
    EXPECT_GT(points, 3);
  }
}

}  // namespace
}  // namespace doortally
