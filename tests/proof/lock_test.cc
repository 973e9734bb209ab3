// The door list's lock, held by another node: every batch that writes waits
// for a reader to finish, a lock never had ends the run with error 5, and a
// break while waiting ends it at once.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bulletin/bulletin_builder.h"
#include "doorlist/door_list_file.h"
#include "doorlist/statistics_reset.h"
#include "editor/list_operations.h"
#include "files/file.h"
#include "files/run_error.h"
#include "play/play_recording.h"
#include "shell/banner.h"
#include "test_support.h"

namespace doortally {
namespace {

using namespace std::chrono_literals;
using testing::LockHolder;
using testing::ReadFileBytes;
using testing::RunErrorOf;

// The wait in force when no ScopedLockTimeout is set; the tests below shorten it to 100 ms.
TEST(LockTest, AUserWaitsTenSecondsForALock) { EXPECT_EQ(LockTimeout(), 10s); }

struct Batch {
  const char* what;
  std::function<void()> run;
};

// Called inside the batches, so each attempt loads the names from the board in the current folder.
DoorNameTable LoadedNames() {
  DoorNameTable table;
  LoadDoorNames(table);
  return table;
}

TEST(LockTest, EveryWritingBatchWaitsForAReaderAndALockNeverHadIsErrorFive) {
  // Each batch runs twice, first against the held lock and then with it released.
  const std::vector<Batch> batches = {
      {"reset", [] { ClearStatistics(); }},
      {"play", [] { RecordPlay(0, "node1"); }},
      {"insert",
       [] {
         DoorNameTable table = LoadedNames();
         InsertDoor(1, table);
       }},
      {"delete",
       [] {
         DoorNameTable table = LoadedNames();
         DeleteDoor(1, table);
       }},
      {"save",
       [] {
         // SaveDoorNames takes ownership of the table. One name is changed so that the save has
         // something to write.
         auto table = std::make_unique<DoorNameTable>(LoadedNames());
         (*table)[2] = "RENAMED              ";
         SaveDoorNames(std::move(table));
       }},
  };
  for (const Batch& batch : batches) {
    SCOPED_TRACE(batch.what);
    testing::ScopedTempDir dir;
    testing::Board board;
    // Gives the reset a count to clear; the last check needs every batch to change the list.
    board.doors[0].TimesPlayed = 7;
    testing::MakeBoard(board);
    const std::string before = ReadFileBytes("qtdrlist.dat");
    {
      const LockHolder reader("qtdrlist.dat", LockMode::kShared);
      // Without this a batch could take the lock before the reader has it.
      ASSERT_TRUE(reader.ready());
      const testing::ScopedLockTimeout short_wait(100ms);
      EXPECT_EQ(RunErrorOf(batch.run), kAccessDenied);
      EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), before);
    }
    // The reader's lock went with the block above. The list must now change, which shows that it
    // stayed the same before because of the lock and not because the batch had nothing to do.
    EXPECT_EQ(RunErrorOf(batch.run), 0);
    EXPECT_NE(ReadFileBytes("qtdrlist.dat"), before);
  }
}

TEST(LockTest, TheBulletinReadsBesideAReaderAndWaitsForAWriter) {
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  {
    const LockHolder reader("qtdrlist.dat", LockMode::kShared);
    ASSERT_TRUE(reader.ready());
    EXPECT_EQ(RunErrorOf([] { BuildBulletin("doors.ans", kStartupBanner); }), 0);
  }
  // The reference for the last check: the same list and template must give the same bytes once the
  // writer is gone.
  const std::string built = ReadFileBytes("doors.ans");
  // A recognisable old bulletin, so that a refused build can be seen to have left it alone.
  testing::WriteFileBytes("doors.ans", "THE OLD BULLETIN\r\n");
  {
    const LockHolder writer("qtdrlist.dat", LockMode::kExclusive);
    ASSERT_TRUE(writer.ready());
    const testing::ScopedLockTimeout short_wait(100ms);
    EXPECT_EQ(RunErrorOf([] { BuildBulletin("doors.ans", kStartupBanner); }), kAccessDenied);
    EXPECT_EQ(ReadFileBytes("doors.ans"), "THE OLD BULLETIN\r\n");
  }
  EXPECT_EQ(RunErrorOf([] { BuildBulletin("doors.ans", kStartupBanner); }), 0);
  EXPECT_EQ(ReadFileBytes("doors.ans"), built);
}

TEST(LockTest, ABreakWhileWaitingForTheLockEndsTheRunAtOnce) {
  if (!testing::HaveProcLocks()) GTEST_SKIP() << "needs /proc/locks (Linux) to see the waiter";
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  const std::string before = ReadFileBytes("qtdrlist.dat");
  const LockHolder holder("qtdrlist.dat", LockMode::kExclusive);
  ASSERT_TRUE(holder.ready());
  const testing::RunningDoorTally waiting = testing::StartDoorTallyBinary({"node1", "1", "b.ans"});
  // The signal must arrive during the wait, not while the program is still starting.
  ASSERT_TRUE(testing::WaitUntilSomeoneWaitsForALockOn("qtdrlist.dat"));
  kill(waiting.pid, SIGTERM);
  const testing::RunResult stopped = testing::WaitForDoorTally(waiting);
  // A wait that ran out would end in error 5 with an error line, so the status and output tell a
  // break from a timeout without measuring time.
  EXPECT_EQ(stopped.status, 255);
  EXPECT_EQ(stopped.output, std::string(kStartupBanner) + "\n");  // a user break names no error
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), before);
  EXPECT_FALSE(testing::FileExists("b.ans"));
}

}  // namespace
}  // namespace doortally
