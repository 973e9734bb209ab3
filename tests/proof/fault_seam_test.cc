// Every system call of a play and of an insert and a delete, failed in turn:
// each failure ends with its error number, and afterwards the door list is
// whole (each record as before, or as the finished operation leaves it), the
// bulletin is the old one or the new one, and no temporary file is left. And
// every call interrupted in turn (EINTR), which each operation, a rename too,
// takes in stride: it ends as it does with no signal at all.
#include "files/fault_seam.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bulletin/bulletin_builder.h"
#include "console/console.h"
#include "console/key_stroke.h"
#include "editor/list_operations.h"
#include "fake_terminal.h"
#include "files/run_error.h"
#include "play/play_recording.h"
#include "shell/banner.h"
#include "test_files.h"
#include "windows/window_stack.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

const std::vector<std::string> kNames = {"GALAXY OF CRAGS", "DARK FOREST", "KEEP",
                                         "STARPORT TRADER", "THE IRON KEEP"};

void MakeBoard() {
  std::vector<DoorRecord> records = testing::DoorListWithNames(kNames);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    records[i].TimesPlayed = static_cast<std::uint16_t>(100 + i);
  }
  testing::MakeBoard({.doors = records});
  // Bytes past the last door, which an insert or a delete copies as they are.
  WriteFileBytes("qtdrlist.dat", ReadFileBytes("qtdrlist.dat") + "PAST THE LAST DOOR");
  WriteFileBytes("doors.ans", "THE OLD BULLETIN\r\n");
}

// The files of the board after one operation, run with the N-th call failed.
struct Outcome {
  bool fault_hit = false;
  int error = 0;
  std::string door_list;
  std::string bulletin;
  std::vector<std::string> leftovers;  // files that are no part of the board
  std::optional<std::string> backup;   // qtdrlist.bak, when there is one
};

template <typename Operation>
Outcome RunWithFault(long fail_at, int err, Operation operation) {
  testing::ScopedTempDir dir;
  MakeBoard();
  Outcome outcome;
  ArmFault(fail_at, err);
  outcome.error = testing::RunErrorOf(operation);
  outcome.fault_hit = Faults().calls >= fail_at;
  ArmFault(0);
  outcome.door_list = ReadFileBytes("qtdrlist.dat");
  outcome.bulletin = ReadFileBytes("doors.ans");
  if (testing::FileExists("qtdrlist.bak")) outcome.backup = ReadFileBytes("qtdrlist.bak");
  const std::set<std::string> board = {"qtdrlist.dat", "qtbull.ans", "node1", "doors.ans"};
  for (const std::string& name : testing::Listing()) {
    if (!board.count(name)) outcome.leftovers.push_back(name);
  }
  return outcome;
}

void Play() {
  RecordPlay(2, "node1");
  BuildBulletin("doors.ans", kStartupBanner);
}

void Insert() {
  DoorNameTable table;
  LoadDoorNames(table);
  InsertDoor(2, table);
}

void Delete() {
  DoorNameTable table;
  LoadDoorNames(table);
  DeleteDoor(2, table);
}

// Walks the failure points of an operation until it runs out of calls to fail.
template <typename Operation>
void ExpectEveryFailureIsCleanAndNamed(Operation operation, int err,
                                       const std::set<int>& allowed_errors) {
  const Outcome clean = RunWithFault(0, err, operation);
  ASSERT_EQ(clean.error, 0);
  const std::string old_list = [] {
    testing::ScopedTempDir dir;
    MakeBoard();
    return ReadFileBytes("qtdrlist.dat");
  }();
  long points = 0;
  for (long n = 1;; ++n) {
    const Outcome outcome = RunWithFault(n, err, operation);
    if (!outcome.fault_hit) break;
    ++points;
    SCOPED_TRACE("system call " + std::to_string(n) + " failed");
    EXPECT_TRUE(allowed_errors.count(outcome.error)) << "error " << outcome.error;
    EXPECT_TRUE(outcome.door_list == old_list || outcome.door_list == clean.door_list);
    // A backup is the list before the change, whole, and a change is never
    // made without the backup that a clean run leaves.
    if (outcome.backup) {
      EXPECT_EQ(*outcome.backup, old_list);
    }
    if (outcome.door_list != old_list) {
      EXPECT_EQ(outcome.backup, clean.backup);
    }
    EXPECT_TRUE(outcome.bulletin == "THE OLD BULLETIN\r\n" || outcome.bulletin == clean.bulletin);
    EXPECT_TRUE(outcome.leftovers.empty()) << outcome.leftovers.front();
  }
  EXPECT_GT(points, 5);
}

TEST(FaultSeamTest, EveryFailedCallOfAPlayEndsCleanly) {
  // A play reads, writes and syncs: EIO names the kind of call that failed.
  ExpectEveryFailureIsCleanAndNamed(Play, EIO, {160, 161, 162});
  ExpectEveryFailureIsCleanAndNamed(Play, ENOSPC, {101});
}

TEST(FaultSeamTest, EveryFailedCallOfAnInsertOrADeleteEndsCleanly) {
  ExpectEveryFailureIsCleanAndNamed(Insert, EIO, {160, 161, 162});
  ExpectEveryFailureIsCleanAndNamed(Delete, EIO, {160, 161, 162});
  ExpectEveryFailureIsCleanAndNamed(Insert, ENOSPC, {101});
}

template <typename Operation>
void ExpectEveryInterruptedCallIsTakenInStride(Operation operation) {
  const Outcome clean = RunWithFault(0, EINTR, operation);
  ASSERT_EQ(clean.error, 0);
  long points = 0;
  for (long n = 1;; ++n) {
    const Outcome outcome = RunWithFault(n, EINTR, operation);
    if (!outcome.fault_hit) break;
    ++points;
    SCOPED_TRACE("system call " + std::to_string(n) + " interrupted");
    EXPECT_EQ(outcome.error, 0);
    EXPECT_TRUE(outcome.door_list == clean.door_list);
    EXPECT_EQ(outcome.backup, clean.backup);
    EXPECT_EQ(outcome.bulletin, clean.bulletin);
    EXPECT_TRUE(outcome.leftovers.empty()) << outcome.leftovers.front();
  }
  EXPECT_GT(points, 5);
}

TEST(FaultSeamTest, EveryInterruptedCallOfAPlayARenameAnInsertOrADeleteIsMadeAgain) {
  if (testing::kWindowsBuild) GTEST_SKIP() << "Windows calls are never interrupted (EINTR)";
  const auto rename = [] {
    DoorNameTable table;
    LoadDoorNames(table);
    ResetConsole();
    InitWindows();
    std::vector<KeyStroke> keys = testing::TypedText("x");
    keys.push_back(kKeyEnter);
    testing::ScopedFakeTerminal terminal(keys);
    RenameDoor(2, table);
  };
  for (const auto& [name, operation] :
       std::initializer_list<std::pair<const char*, std::function<void()>>>{
           {"play", Play}, {"rename", rename}, {"insert", Insert}, {"delete", Delete}}) {
    SCOPED_TRACE(name);
    ExpectEveryInterruptedCallIsTakenInStride(operation);
  }
}

}  // namespace
}  // namespace doortally
