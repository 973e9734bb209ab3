// /I on the real binary, in a scratch board, with a fixture of each board.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "doorlist/door_import.h"
#include "files/run_error.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::DoorListBytes;
using testing::DoorListWithNames;
using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::WriteFileBytes;

// Heads a run that fails before it imports anything. The dash and the missing full stop tell it
// from kClosing, which heads a run that has read its door file, even one that then ends with an
// error.
const std::string kStartup = "DoorTally 1.0 - Copyright (C) 2026 by Lantern Hill Software\n";
const std::string kClosing = "DoorTally 1.0  Copyright (C) 2026 by Lantern Hill Software.\n";
const char* const kBoardFiles[] = {"xtrn.ini", "chains.json", "doors.ini", "doors.toml"};

// A board whose list has one of the fixtures' doors already, as the editor
// stored it, and free doors before and after a played one.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Doors 1 and 3 hold names padded with spaces to 21 characters, with door 2 free between them.
    // The import must take the padded TRADE WARS 2002 for the same door as the unpadded name in a
    // fixture.
    records_ = DoorListWithNames({"TRADE WARS 2002      ", "EMPTY", "USURPER              "});
    records_[2].TimesPlayed = 12;
    records_[2].LastPlayer = "NIGHT OWL";
    testing::MakeBoard({.doors = records_});
  }

  // A copy of the fixture in a folder of the board's, under its own name.
  static std::string Fixture(const std::string& name) {
    mkdir("board", 0755);
    // The base name has to stay as it is: the import chooses its reader by it, as the refusal of
    // doors.txt further down shows.
    const std::string path = "board/" + name;
    WriteFileBytes(path, ReadFileBytes(testing::TestDataPath("import/" + name)));
    return path;
  }

  testing::ScopedTempDir dir_;
  std::vector<DoorRecord> records_;
};

TEST_F(ImportTest, EachBoardsFileFillsTheFreeDoorsAndSaysWhichDoorEachGot) {
  for (const char* name : kBoardFiles) {
    // Each file starts from the same list. Left as the previous file filled it, the list would
    // hold every name already and nothing would be imported.
    WriteFileBytes("qtdrlist.dat", DoorListBytes(records_));
    const std::string folder = std::string("ctrl-") + name;
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/" + name;
    WriteFileBytes(path, ReadFileBytes(testing::TestDataPath(std::string("import/") + name)));

    const testing::RunResult run = RunDoorTallyBinary({"/I", path});

    EXPECT_EQ(run.status, 0) << name;
    // The names as the list holds them, shown in UTF-8; the one the list had,
    // and the door without a name, are not there.
    EXPECT_EQ(run.output, kClosing +
                              "door 2: LEGEND OF THE RED DRAGON\n"
                              "door 4: BARREN RÉALM\n"
                              "door 5: DRACHENHÖHLE ?\n")
        << name;
    // Only the names of doors 2, 4 and 5 differ from the starting list. The whole file is compared
    // below, so a changed count or caller of door 3 fails the test too.
    std::vector<DoorRecord> expected = records_;
    expected[1].DoorName.Assign("LEGEND OF THE RED DRAGON");
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the A of
    // ALM would be read as part of \x90. The name is stored as 12 characters and 9 spaces, 21 in
    // all, while the 24 of LEGEND OF THE RED DRAGON stay as they are.
    expected[3].DoorName.Assign(
        "BARREN R\x90"
        "ALM         ");
    expected[4].DoorName.Assign(
        "DRACHENH\x99"
        "HLE ?       ");
    EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), DoorListBytes(expected)) << name;

    // Run again, it finds every name there and changes nothing.
    const testing::RunResult again = RunDoorTallyBinary({"/I", path});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.output, kClosing);
    EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), DoorListBytes(expected)) << name;
  }
}

TEST_F(ImportTest, MoreNamesThanFreeDoorsPutInThoseThatFitAndEndWithAnError) {
  std::vector<std::string> names(kRecordCount, "");
  for (int i = 0; i < kRecordCount; ++i)
    names[static_cast<std::size_t>(i)] = "D" + std::to_string(i);
  // Indexes 4 and 700 are doors 5 and 701, the only free ones. This list replaces the one from
  // SetUp, and with it its TRADE WARS 2002, so all four names of the fixture are new and two must
  // stay out.
  names[4] = "EMPTY";
  names[700] = "EMPTY";
  WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames(names)));

  const testing::RunResult run = RunDoorTallyBinary({"/I", Fixture("doors.toml")});

  // The error status does not undo the import: the names that fit are stored, from the lowest free
  // door up, and only the rest are reported as left out.
  EXPECT_EQ(run.status, kNoFreeDoorLeft);
  EXPECT_EQ(run.output, kClosing +
                            "door 5: LEGEND OF THE RED DRAGON\n"
                            "door 701: TRADE WARS 2002\n"
                            "not imported: BARREN RÉALM (no free door)\n"
                            "not imported: DRACHENHÖHLE ? (no free door)\n"
                            "ERROR :2 NAMES NOT IMPORTED: NO FREE DOOR LEFT\n");
  const std::vector<DoorRecord> after = ReadDoorList("qtdrlist.dat");
  EXPECT_EQ(after[4].DoorName.view(), "LEGEND OF THE RED DRAGON");
  EXPECT_EQ(after[700].DoorName.view(), "TRADE WARS 2002      ");
}

TEST_F(ImportTest, AFileThatCannotBeReadLeavesTheListAsItWas) {
  const std::string before = ReadFileBytes("qtdrlist.dat");
  const struct {
    std::string name;
    std::string text;  // empty: no such file
    int status;
    std::string error;
  } cases[] = {
      {"xtrn.ini", "[prog:GAMES:LORD]\nname=Lord\n[prog:GAMES:TW\nname=Tw\n", kDamagedDoorFile,
       "CANNOT READ xtrn.ini: LINE 3 IS NEITHER A [SECTION] NOR A KEY = VALUE"},
      {"doors.ini", "[Lord]\ncommand lord.sh\n", kDamagedDoorFile,
       "CANNOT READ doors.ini: LINE 2 IS NEITHER A [SECTION] NOR A KEY = VALUE"},
      {"chains.json", "{\"chains\": [{\"description\": \"Lord\"},", kDamagedDoorFile,
       "CANNOT READ chains.json: NOT JSON: parse error at line 1, column 37: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {"doors.toml", "[[door]]\nname = \"Lord\"\n[[door]\n", kDamagedDoorFile,
       "CANNOT READ doors.toml: LINE 3: NOT TOML: "},
      {"DOORS.TOML", "", kFileNotFound, "FILE NOT FOUND"},
      {"doors.txt", "[Lord]\n", kUnknownDoorFile,
       "/I READS xtrn.ini, chains.json, doors.ini OR doors.toml (ANY LETTER CASE), NOT doors.txt"},
  };
  // The files cut short or damaged have a sound first door, which must not be imported either: a
  // file goes in only if all of it can be read.
  for (const auto& c : cases) {
    // DOORS.TOML is the case without a file: its name is accepted in capitals, so the run gets as
    // far as looking for it. doors.txt does exist, and is refused for its name.
    if (!c.text.empty()) WriteFileBytes(c.name, c.text);
    const testing::RunResult run = RunDoorTallyBinary({"/I", c.name});
    EXPECT_EQ(run.status, c.status) << c.name;
    // Only the start is compared, as the TOML case leaves out the parser's own message. The JSON
    // text has 36 characters, so its end of input is met at column 37.
    EXPECT_TRUE(run.output.starts_with(kStartup + "ERROR :" + c.error)) << run.output;
    EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), before) << c.name;
    // On a file system that ignores letter case, a doors.toml left behind would be found as
    // DOORS.TOML by the next case.
    std::remove(c.name.c_str());
  }
}

TEST_F(ImportTest, PlaysOnOtherNodesGoOnAndAreAllCountedBesideAnImport) {
  if (!testing::HaveProcLocks()) GTEST_SKIP() << "needs /proc/locks (Linux) to see the waiters";
  const std::string path = Fixture("chains.json");
  std::vector<testing::RunningDoorTally> plays;
  testing::RunningDoorTally import;
  {
    // All of them wait for one writer, then go in whatever order the lock
    // lets them; the import writes doors 2 to 5, around the played door 3.
    const testing::LockHolder writer("qtdrlist.dat", LockMode::kExclusive);
    // Without the lock held before the first start, a play could be over before the others began,
    // and nothing would compete.
    ASSERT_TRUE(writer.ready());
    for (int i = 0; i < 3; ++i)
      plays.push_back(testing::StartDoorTallyBinary({"node1", "3", "doors.ans"}));
    import = testing::StartDoorTallyBinary({"/I", path});
    for (int i = 0; i < 3; ++i)
      plays.push_back(testing::StartDoorTallyBinary({"node1", "3", "doors.ans"}));
    // Six plays and the import make seven waiters. Only when all of them wait does the block end,
    // which drops the writer's lock and sets them off together.
    ASSERT_TRUE(testing::WaitUntilWaitersOn("qtdrlist.dat", 7));
  }
  for (testing::RunningDoorTally& play : plays)
    EXPECT_EQ(testing::WaitForDoorTally(play).status, 0);
  const testing::RunResult imported = testing::WaitForDoorTally(import);
  EXPECT_EQ(imported.status, 0);
  EXPECT_EQ(imported.output, kClosing +
                                 "door 2: LEGEND OF THE RED DRAGON\n"
                                 "door 4: BARREN RÉALM\n"
                                 "door 5: DRACHENHÖHLE ?\n");
  const std::vector<DoorRecord> after = ReadDoorList("qtdrlist.dat");
  // The 12 plays from SetUp and the six new ones. An import that wrote back door 3 as it had read
  // it before a play would lose that play and leave fewer than 18.
  EXPECT_EQ(after[2].TimesPlayed, 18);
  EXPECT_EQ(after[2].LastPlayer.view(), "NIGHT OWL");
  EXPECT_EQ(after[1].DoorName.view(), "LEGEND OF THE RED DRAGON");
  EXPECT_EQ(after[3].DoorName.view(),
            "BARREN R\x90"
            "ALM         ");
}

}  // namespace
}  // namespace doortally
