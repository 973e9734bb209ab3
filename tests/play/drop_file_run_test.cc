// The drop file as the real binary reads it while other nodes play: read
// before the door list is locked, in bounded memory, and a break ends even
// the longest read; named itself as argument 1, beside an older one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/file.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::WriteFileBytes;

const std::string kStartup = "DoorTally 1.0 - Copyright (C) 2026 by Lantern Hill Software\n";

class DropFileRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.doors[0].TimesPlayed = 41;
    testing::MakeBoard(board_);  // node1 names "Night Owl"
  }

  testing::ScopedTempDir dir_;
  testing::Board board_;
};

TEST_F(DropFileRunTest, TheCallerIsReadBeforeTheLockIsWaitedFor) {
  if (!testing::HaveProcLocks()) GTEST_SKIP() << "no /proc/locks to see the wait";
  auto holder = std::make_unique<testing::LockHolder>("qtdrlist.dat", LockMode::kShared);
  ASSERT_TRUE(holder->ready());
  const testing::RunningDoorTally waiting = testing::StartDoorTallyBinary({"node1", "1", "b.ans"});
  ASSERT_TRUE(testing::WaitUntilSomeoneWaitsForALockOn("qtdrlist.dat"));
  testing::WriteDropFile("node1", "late caller");
  holder.reset();
  const testing::RunResult run = testing::WaitForDoorTally(waiting);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].LastPlayer.view(), "NIGHT OWL");
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 42);
}

// Bytes the process has read so far, from /proc/PID/io; -1 without it.
std::int64_t BytesRead(int pid) {
  std::istringstream io(ReadFileBytes("/proc/" + std::to_string(pid) + "/io"));
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// A DOOR.SYS whose line 10 never ends (sparse, so it takes no disk). At 256
// MiB it is read to its end in a few megabytes. At 1 TiB, while one node
// reads it, another plays at once, and a TERM ends the long read with nothing
// recorded.
TEST_F(DropFileRunTest, AHugeDropFileHoldsUpNoOtherNodeAndABreakEndsItsRead) {
  std::string bytes = testing::DropFileBytes("HUGE");
  bytes.resize(bytes.size() - 2);  // no line end after the name
  std::filesystem::create_directory("huge");
  WriteFileBytes("huge/DOOR.SYS", bytes);
  ASSERT_EQ(truncate("huge/DOOR.SYS", 256L << 20), 0);
  const testing::RunResult whole = RunDoorTallyBinary({"huge", "2", "bull.ans"});
  EXPECT_EQ(whole.status, 0) << whole.output;
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].LastPlayer.view(), "HUGE" + std::string(18, ' '));
  // Half the line at the most: a build with AddressSanitizer keeps freed
  // blocks a while (its quarantine), and was seen at 44 to 66 MiB here,
  // where a plain build takes 2 MiB; a read of the whole line takes 256.
  EXPECT_LT(whole.peak_memory_kib, 128 * 1024);

  if (truncate("huge/DOOR.SYS", off_t{1} << 40) != 0) {
    GTEST_SKIP() << "no sparse file of 1 TiB here";
  }
  const testing::RunningDoorTally reading = testing::StartDoorTallyBinary({"huge", "1", "b.ans"});
  bool reading_long = false;
  for (int tries = 0; tries < 2000 && !reading_long; ++tries) {
    const std::int64_t read = BytesRead(reading.pid);
    reading_long = read > (64L << 20);
    if (read < 0) break;
    if (!reading_long) usleep(5 * 1000);
  }
  EXPECT_TRUE(reading_long) << "no /proc/PID/io, or the read never got going";
  const testing::RunResult other = RunDoorTallyBinary({"node1", "1", "bull.ans"});
  EXPECT_EQ(other.status, 0) << other.output;
  kill(reading.pid, SIGTERM);
  const testing::RunResult stopped = testing::WaitForDoorTally(reading);
  EXPECT_EQ(stopped.status, 255);
  EXPECT_EQ(stopped.output, kStartup);
  const std::vector<DoorRecord> after = ReadDoorList("qtdrlist.dat");
  EXPECT_EQ(after[0].TimesPlayed, 42);  // the other node's play, and only that
  EXPECT_EQ(after[0].LastPlayer.view(), "NIGHT OWL");
  EXPECT_FALSE(testing::FileExists("b.ans"));
}

// The board names the door32.sys it wrote, in a node folder that still holds
// an old DOOR.SYS: the caller of door32.sys is credited. A file of another
// name is error 3 with nothing counted, and the file is reached by the rule
// for links in shared folders like every other.
TEST_F(DropFileRunTest, ANamedDoor32SysBesideAnOldDoorSysCreditsItsCaller) {
  WriteFileBytes("node1/door32.sys",
                 "2\n5\n38400\nENiGMA 0.0.14\n42\nAda Lovelace\ncountess\n20\n55\n1\n3\n");
  WriteFileBytes("node1/CHAIN.TXT", "countess\n");
  const testing::RunResult named = RunDoorTallyBinary({"node1/door32.sys", "1", "b.ans"});
  EXPECT_EQ(named.status, 0) << named.output;
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].LastPlayer.str(), "COUNTESS");
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 42);
  const testing::RunResult other = RunDoorTallyBinary({"node1/CHAIN.TXT", "1", "b.ans"});
  EXPECT_EQ(other.status, 3);
  EXPECT_EQ(other.output, kStartup + "ERROR :PATH NOT FOUND\n");
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 42);

  if (geteuid() != 0) GTEST_SKIP() << "a link of another account needs root to make";
  ASSERT_EQ(mkdir("shared", 0777), 0);
  ASSERT_EQ(chmod("shared", 0777), 0);
  ASSERT_EQ(symlink("../node1/door32.sys", "shared/door32.sys"), 0);
  EXPECT_EQ(RunDoorTallyBinary({"shared/door32.sys", "1", "b.ans"}).status, 0);  // root's own
  ASSERT_EQ(lchown("shared/door32.sys", testing::kNode, testing::kBoardGroup), 0);
  const testing::RunResult planted = RunDoorTallyBinary({"shared/door32.sys", "1", "b.ans"});
  EXPECT_EQ(planted.status, 5) << planted.output;
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 43);
}

}  // namespace
}  // namespace doortally
