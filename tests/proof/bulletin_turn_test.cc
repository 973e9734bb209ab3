// Plays that wait for the bulletin's turn: each builds unless a build since
// its play was counted already shows it, so the bulletin shows every play
// that ended well, whatever becomes of another run; and the plays that
// waited together make one build between them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doorlist/door_list_file.h"
#include "files/file.h"
#include "files/in_place_file.h"
#include "files/lock_file.h"
#include "files/run_warnings.h"
#include "files/writer_turn.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::StartDoorTallyBinary;
using testing::WaitForDoorTally;

constexpr const char* kStrace = "/usr/bin/strace";

bool HaveStrace() { return access(kStrace, X_OK) == 0; }

// True once some process holds (not waits for) a lock on the lock file of
// `path`.
bool WaitUntilALockIsHeldOn(const std::string& path) {
  for (int tries = 0; tries < 1000; ++tries) {
    struct stat info;
    if (stat(LockFilePath(path, kLockSuffix).c_str(), &info) == 0) {
      const std::string inode = ":" + std::to_string(info.st_ino) + " ";
      const std::string locks = ReadFileBytes("/proc/locks");
      for (std::size_t at = 0; at < locks.size();) {
        const std::size_t end = std::min(locks.find('\n', at), locks.size());
        const std::string line = locks.substr(at, end - at);
        if (line.find("->") == std::string::npos && line.find(inode) != std::string::npos) {
          return true;
        }
        at = end + 1;
      }
    }
    usleep(5 * 1000);
  }
  return false;
}

// The bulletin that the list as it stands makes.
std::string BulletinOfTheListNow() {
  EXPECT_EQ(RunDoorTallyBinary({"/B", "expected.ans"}).status, 0);
  return ReadFileBytes("expected.ans");
}

// The plays traced into `logs` (strace -e trace=rename) moved one bulletin
// into place between them.
void ExpectOneBuildIn(const std::vector<std::string>& logs) {
  std::string renames;
  for (const std::string& log : logs) renames += ReadFileBytes(log);
  std::size_t builds = 0;
  for (std::size_t at = renames.find("rename("); at != std::string::npos;
       at = renames.find("rename(", at + 1)) {
    ++builds;
  }
  EXPECT_EQ(builds, 1u) << renames;
}

// The plays traced into `logs` (strace -y -e trace=fcntl) never asked for a
// share of the turn. Only record locks name their kind in the trace: flock()
// cannot be asked who holds what, so there a waiter looks each time.
void ExpectNoShareOfTheTurnIn(const std::vector<std::string>& logs) {
  for (const std::string& log : logs) {
    const std::string calls = ReadFileBytes(log);
    for (std::size_t at = 0; at < calls.size();) {
      const std::size_t end = std::min(calls.find('\n', at), calls.size());
      const std::string call = calls.substr(at, end - at);
      const bool share_of_the_turn = call.find(".doors.ans.lock>") != std::string::npos &&
                                     call.find("SETLK") != std::string::npos &&
                                     call.find("F_RDLCK") != std::string::npos;
      EXPECT_FALSE(share_of_the_turn) << call;
      at = end + 1;
    }
  }
}

testing::RunOptions Traced(const std::vector<std::string>& strace_options) {
  testing::RunOptions options;
  options.program_prefix = {kStrace, "-f"};
  options.program_prefix.insert(options.program_prefix.end(), strace_options.begin(),
                                strace_options.end());
  options.program_prefix.push_back("--");
  options.environment = {"ASAN_OPTIONS=detect_leaks=0"};  // LeakSanitizer cannot run under ptrace
  return options;
}

// A play held up in its build, a second one waiting for the turn, a third
// that comes while the second waits: the second is killed, and the third's
// play must still reach the bulletin.
TEST(BulletinTurnTest, APlayWhoseWaiterIsKilledStillReachesTheBulletin) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  SKIP_UNDER_EMULATOR(testing::kStraceSeesTheEmulator);
  if (!testing::HaveProcLocks()) GTEST_SKIP() << "needs /proc/locks to see the plays wait";
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  ASSERT_EQ(RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, 0);
  // The build's flush is held up for a second and a half, the turn held.
  const testing::RunningDoorTally held = StartDoorTallyBinary(
      {"node1", "1", "doors.ans"},
      Traced({"-o", "/dev/null", "-e", "inject=fdatasync:delay_enter=1500000:when=1"}));
  ASSERT_TRUE(WaitUntilALockIsHeldOn("doors.ans"));
  const testing::RunningDoorTally waiter = StartDoorTallyBinary({"node1", "1", "doors.ans"});
  ASSERT_TRUE(testing::WaitUntilWaitersOn("doors.ans", 1));
  const testing::RunningDoorTally last = StartDoorTallyBinary({"node1", "1", "doors.ans"});
  ASSERT_TRUE(testing::WaitUntilWaitersOn("doors.ans", 2));
  kill(waiter.pid, SIGKILL);
  EXPECT_EQ(WaitForDoorTally(waiter).status, 128 + SIGKILL);
  EXPECT_EQ(WaitForDoorTally(held).status, 0);
  EXPECT_EQ(WaitForDoorTally(last).status, 0);
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 4);  // the killed one was counted
  EXPECT_EQ(ReadFileBytes("doors.ans"), BulletinOfTheListNow());
}

// Two plays wait while another build holds the turn: the first to have it
// builds with both plays counted, and the second finds that done.
TEST(BulletinTurnTest, PlaysThatWaitedTogetherMakeOneBuild) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  SKIP_UNDER_EMULATOR(testing::kStraceSeesTheEmulator);
  if (!testing::HaveProcLocks()) GTEST_SKIP() << "needs /proc/locks to see the plays wait";
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  ASSERT_EQ(RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, 0);
  std::vector<testing::RunningDoorTally> plays;
  {
    const testing::LockHolder build([] {
      static std::optional<WriterTurn> turn;
      turn.emplace("doors.ans");
      return turn->TryTake();
    });
    ASSERT_TRUE(build.ready());
    for (const char* log : {"first.log", "second.log"}) {
      plays.push_back(StartDoorTallyBinary({"node1", "2", "doors.ans"},
                                           Traced({"-o", log, "-e", "trace=rename"})));
      ASSERT_TRUE(testing::WaitUntilWaitersOn("doors.ans", static_cast<int>(plays.size())));
    }
  }
  for (const testing::RunningDoorTally& play : plays) EXPECT_EQ(WaitForDoorTally(play).status, 0);
  ExpectOneBuildIn({"first.log", "second.log"});
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].TimesPlayed, 2);
  EXPECT_EQ(ReadFileBytes("doors.ans"), BulletinOfTheListNow());
}

// A writer holds the turn while a play waits; it then records a build that
// shows the play and keeps a share of the lock until the play has ended, so
// the turn is never free for the play: the play must learn from its look,
// beside the writer, that its work is done.
TEST(BulletinTurnTest, AWaiterWhosePlayABuildShowsLeavesWithoutTakingTheTurn) {
  if (!testing::HaveProcLocks()) GTEST_SKIP() << "needs /proc/locks to see the play wait";
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  ASSERT_EQ(RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, 0);
  int to_writer[2];
  int from_writer[2];
  ASSERT_EQ(pipe(to_writer), 0);
  ASSERT_EQ(pipe(from_writer), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(to_writer[1]);
    close(from_writer[0]);
    char step = 0;
    WriterTurn turn("doors.ans");
    if (!turn.TryTake()) _exit(1);
    (void)!write(from_writer[1], "t", 1);
    if (read(to_writer[0], &step, 1) != 1) _exit(1);
    // A build's record: the list as it stands now, the play counted.
    DoorListFile list = OpenDoorList(LockMode::kShared);
    const SourceVersion read_version = list.version();
    list.CloseDoorList();
    const std::optional<FileInfo> built = StatName("doors.ans");
    if (!built) _exit(1);
    turn.RecordBuild(read_version, *built);
    if (!turn.lock_file().TryLock(LockMode::kShared)) _exit(1);
    (void)!write(from_writer[1], "s", 1);
    while (read(to_writer[0], &step, 1) > 0) {
    }
    _exit(0);
  }
  close(to_writer[0]);
  close(from_writer[1]);
  char step = 0;
  ASSERT_EQ(read(from_writer[0], &step, 1), 1);
  struct stat before {};
  ASSERT_EQ(stat("doors.ans", &before), 0);
  const testing::RunningDoorTally play = StartDoorTallyBinary({"node1", "1", "doors.ans"});
  EXPECT_TRUE(testing::WaitUntilWaitersOn("doors.ans", 1));
  ASSERT_EQ(write(to_writer[1], "g", 1), 1);
  ASSERT_EQ(read(from_writer[0], &step, 1), 1);
  EXPECT_EQ(step, 's');
  EXPECT_EQ(WaitForDoorTally(play).status, 0);  // the writer's share still held
  close(to_writer[1]);
  close(from_writer[0]);
  int status = -1;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_EQ(status, 0);
  struct stat after {};
  ASSERT_EQ(stat("doors.ans", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the play built nothing
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 2);
}

// Two plays come while another waiter's look at the turn lasts: with only
// waiters in its way, each waits in line for the turn (it is seen waiting,
// not spinning) without taking a share that would keep the others from it,
// and the one that has it second finds the first one's build done.
TEST(BulletinTurnTest, PlaysThatFindOnlyWaitersInTheWayWaitInLineAndMakeOneBuild) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  SKIP_UNDER_EMULATOR(testing::kStraceSeesTheEmulator);
  if (!testing::HaveProcLocks()) GTEST_SKIP() << "needs /proc/locks to see the plays wait";
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  ASSERT_EQ(RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, 0);
  std::vector<testing::RunningDoorTally> plays;
  {
    const testing::LockHolder look("doors.ans", LockMode::kShared);
    ASSERT_TRUE(look.ready());
    for (const char* log : {"first.log", "second.log"}) {
      plays.push_back(StartDoorTallyBinary({"node1", "2", "doors.ans"},
                                           Traced({"-o", log, "-y", "-e", "trace=rename,fcntl"})));
      ASSERT_TRUE(testing::WaitUntilWaitersOn("doors.ans", static_cast<int>(plays.size())));
    }
  }
  for (const testing::RunningDoorTally& play : plays) EXPECT_EQ(WaitForDoorTally(play).status, 0);
  ExpectOneBuildIn({"first.log", "second.log"});
  ExpectNoShareOfTheTurnIn({"first.log", "second.log"});
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].TimesPlayed, 2);
  EXPECT_EQ(ReadFileBytes("doors.ans"), BulletinOfTheListNow());
}

// A play that found the turn free built from the batch of its own play:
// the turn shows that read, so a play counted before waits for nothing more.
TEST(BulletinTurnTest, AfterALonePlayTheTurnShowsTheListAsBuilt) {
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  for (int play = 0; play < 2; ++play) {
    ASSERT_EQ(RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, 0);
    DoorListFile list = OpenDoorList(LockMode::kShared);
    const SourceVersion now = list.version();
    list.CloseDoorList();
    EXPECT_EQ(now.count, static_cast<std::uint64_t>(play + 1));
    WriterTurn turn("doors.ans");
    ASSERT_TRUE(turn.TryTake());
    EXPECT_TRUE(turn.AlreadyBuiltFrom(now));
  }
}

// What the turn says of the file is what was under the name when it was last
// had: a waiter looks more than once, and a bulletin gone since an earlier
// look must be made anew, not replaced.
TEST(BulletinTurnTest, TheTurnShowsTheFileAsItWasWhenLastHad) {
  testing::ScopedTempDir dir;
  testing::WriteFileBytes("doors.ans", "built");
  WriterTurn turn("doors.ans");
  ASSERT_TRUE(turn.TryTake());
  ASSERT_TRUE(turn.file_info().has_value());
  ASSERT_EQ(unlink("doors.ans"), 0);
  ASSERT_TRUE(turn.TryTake());  // had again, as a waiter has it after a look
  EXPECT_FALSE(turn.file_info().has_value());
}

// What a waiting play learns from the turn: its play is shown only by the
// bulletin that the last recorded build put in place, when that build read
// the same list (the same lock file) with at least as many writes counted.
TEST(BulletinTurnTest, ABuildShowsAPlayOnlyFromTheSameListAndStillInPlace) {
  testing::ScopedTempDir dir;
  testing::WriteFileBytes("doors.ans", "built");
  const std::optional<FileInfo> built = StatPath("doors.ans");
  ASSERT_TRUE(built);
  const SourceVersion read{7, 70, 12};
  {
    WriterTurn turn("doors.ans");
    ASSERT_TRUE(turn.TryTake());
    EXPECT_FALSE(turn.AlreadyBuiltFrom(read));  // nothing recorded yet
    turn.RecordBuild(read, *built);
  }
  struct Case {
    const char* what;
    SourceVersion played;
    bool shown;
  };
  const Case cases[] = {
      {"the play the build read", {7, 70, 12}, true},
      {"an earlier play", {7, 70, 3}, true},
      {"a later play", {7, 70, 13}, false},
      {"another list's lock file", {7, 71, 12}, false},
      {"another device", {8, 70, 12}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriterTurn turn("doors.ans");
    ASSERT_TRUE(turn.TryTake());
    EXPECT_EQ(turn.AlreadyBuiltFrom(c.played), c.shown);
  }
  // A bulletin put there by other means shows nothing of the build.
  testing::WriteFileBytes("other.ans", "by hand");
  ASSERT_EQ(rename("other.ans", "doors.ans"), 0);
  WriterTurn turn("doors.ans");
  ASSERT_TRUE(turn.TryTake());
  EXPECT_FALSE(turn.AlreadyBuiltFrom({7, 70, 3}));
}

// A rewrite in place keeps the file's identity, so a rewrite cut short must
// not leave the last build's record standing over a torn file: it is
// forgotten before the first write (a temporary name still to be removed is
// kept), and recorded again only by the build that ends.
TEST(BulletinTurnTest, ARewriteInPlaceCutShortLeavesNoRecordOfABuild) {
  testing::ScopedTempDir dir;
  TakeRunWarnings();  // the process's, from tests before this one
  testing::WriteFileBytes("doors.ans", "built");
  const SourceVersion read{7, 70, 12};
  {
    WriterTurn turn("doors.ans");
    ASSERT_TRUE(turn.TryTake());
    const std::optional<FileInfo> built = StatPath("doors.ans");
    ASSERT_TRUE(built);
    turn.RecordBuild(read, *built);
    turn.lock_file().WritePendingTemporary(".doors.ans.tmp.12");
    InPlaceFile rewrite(ResolvedPath{"doors.ans", turn.file_info()}, turn.lock_file());
    rewrite.file().Write("to", 2);  // and then the run ends
  }
  WriterTurn turn("doors.ans");
  ASSERT_TRUE(turn.TryTake());
  EXPECT_FALSE(turn.AlreadyBuiltFrom(read));
  EXPECT_EQ(turn.lock_file().ReadState().pending_temporary, ".doors.ans.tmp.12");
  EXPECT_EQ(testing::ReadFileBytes("doors.ans"), "toilt");
  InPlaceFile rewrite(ResolvedPath{"doors.ans", turn.file_info()}, turn.lock_file());
  rewrite.file().Write("whole", 5);
  rewrite.Commit();
  turn.RecordBuild(read, rewrite.committed());
  EXPECT_EQ(testing::ReadFileBytes("doors.ans"), "whole");
  EXPECT_TRUE(turn.AlreadyBuiltFrom(read));
  EXPECT_EQ(TakeRunWarnings().size(), 2u);
}

}  // namespace
}  // namespace doortally
