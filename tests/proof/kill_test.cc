// kill -9 at random moments of a play, an insert, a reset and a bulletin
// write: the door list is still 999 whole records with none present twice,
// a reset is all or nothing, and the bulletin is the old one or a complete
// new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "doorlist/door_list_file.h"
#include "editor/list_operations.h"
#include "shell/banner.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadDoorList;
using testing::ReadFileBytes;

constexpr int kNamedDoors = 60;
constexpr int kKills = 60;

void MakeBoard() {
  std::vector<std::string> names;
  for (int door = 1; door <= kNamedDoors; ++door) names.push_back("DOOR " + std::to_string(door));
  testing::MakeBoard(
      {.doors = testing::DoorListWithNames(names),
       .bulletin_template = "HEADER\r\n" +
                            testing::Repeat(std::string(testing::kRowLine) + "\r\n", 25) +
                            "FOOTER\r\n"});
}

// The door list holds 999 whole records and every named door exactly once.
void ExpectWholeList() {
  ASSERT_EQ(ReadFileBytes("qtdrlist.dat").size(), 999u * kRecordSize);
  std::map<std::string, int> seen;
  for (const DoorRecord& record : ReadDoorList("qtdrlist.dat")) {
    if (!record.IsFreeSlot()) ++seen[record.DoorName.str()];
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kNamedDoors));
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
}

void ExpectOldOrWholeBulletin(const std::string& old_bulletin) {
  if (!testing::FileExists("doors.ans")) return;  // no play finished yet
  const std::string bulletin = ReadFileBytes("doors.ans");
  const std::string closing = "   " + std::string(kStartupBanner) + "\r\n";
  if (bulletin == old_bulletin) return;
  EXPECT_EQ(bulletin.rfind("HEADER\r\n", 0), 0u);
  ASSERT_GE(bulletin.size(), closing.size());
  EXPECT_EQ(bulletin.substr(bulletin.size() - closing.size()), closing);
}

void KillAfter(pid_t pid, int microseconds) {
  usleep(static_cast<useconds_t>(microseconds));
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
}

TEST(KillTest, APlayKilledAnywhereLeavesWholeFiles) {
  testing::ScopedTempDir dir;
  MakeBoard();
  std::mt19937 random(1995);
  for (int round = 0; round < kKills; ++round) {
    const std::string old_bulletin =
        testing::FileExists("doors.ans") ? ReadFileBytes("doors.ans") : std::string();
    const testing::RunningDoorTally play =
        testing::StartDoorTallyBinary({"node1", std::to_string(1 + round % 40), "doors.ans"});
    close(play.output_fd);
    KillAfter(play.pid, std::uniform_int_distribution<int>(0, 3000)(random));
    ExpectWholeList();
    ExpectOldOrWholeBulletin(old_bulletin);
  }
  // Nothing of the killed plays is left once the next one has run.
  ASSERT_EQ(testing::RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, 0);
  EXPECT_EQ(testing::Listing(),
            (std::vector<std::string>{"doors.ans", "node1", "qtbull.ans", "qtdrlist.dat"}));
}

TEST(KillTest, AnInsertOrDeleteKilledAnywhereLeavesEveryRecordOnce) {
  testing::ScopedTempDir dir;
  MakeBoard();
  std::mt19937 random(2026);
  for (int round = 0; round < kKills; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      // Insert and delete at the same door: the list comes back each time,
      // less the door that the insert pushes off the end (none here).
      DoorNameTable table;
      LoadDoorNames(table);
      for (;;) {
        InsertDoor(5, table);
        DeleteDoor(5, table);
      }
    }
    KillAfter(child, std::uniform_int_distribution<int>(0, 20000)(random));
    ExpectWholeList();
  }
}

TEST(KillTest, AResetKilledAnywhereLeavesTheListAsItWasOrWhollyReset) {
  testing::ScopedTempDir dir;
  MakeBoard();
  std::vector<DoorRecord> played = ReadDoorList("qtdrlist.dat");
  for (std::size_t i = 0; i < played.size(); ++i) {
    played[i].TimesPlayed = static_cast<std::uint16_t>(i + 1);
    played[i].LastPlayYear = 2026;
    played[i].LastPlayMonth = 12;
    played[i].LastPlayDay = 25;
    played[i].LastPlayWeekday = 5;
    played[i].LastPlayer.Assign("NIGHT OWL");
  }
  const std::string before = testing::DoorListBytes(played);
  testing::WriteFileBytes("qtdrlist.dat", before);
  ASSERT_EQ(testing::RunDoorTallyBinary({"/C"}).status, 0);
  const std::string reset = ReadFileBytes("qtdrlist.dat");
  ASSERT_NE(reset, before);
  std::mt19937 random(1500);
  for (int round = 0; round < kKills; ++round) {
    testing::WriteFileBytes("qtdrlist.dat", before);
    const testing::RunningDoorTally run = testing::StartDoorTallyBinary({"/C"});
    close(run.output_fd);
    KillAfter(run.pid, std::uniform_int_distribution<int>(0, 3000)(random));
    const std::string after = ReadFileBytes("qtdrlist.dat");
    ASSERT_TRUE(after == before || after == reset) << "round " << round;
    // The backup is whole, and it is the list before the reset.
    if (testing::FileExists("qtdrlist.bak")) {
      ASSERT_EQ(ReadFileBytes("qtdrlist.bak"), before) << "round " << round;
    }
  }
  // Nothing of the killed resets is left once the next batch that writes has run.
  ASSERT_EQ(testing::RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, 0);
  EXPECT_EQ(testing::Listing(),
            (std::vector<std::string>{"doors.ans", "node1", "qtbull.ans", "qtdrlist.dat"}));
}

}  // namespace
}  // namespace doortally
