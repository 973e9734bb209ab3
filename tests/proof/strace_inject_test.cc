// Faults injected by strace into the real binary's system calls: each play
// ends with the error number of the failed call, the door list holds the
// play only if its write went through, the previous bulletin stays whole, and
// no temporary file is left. An interrupted call is no failure: it is retried.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file.h"
#include "files/lock_file.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

struct Fault {
  const char* what;
  std::vector<std::string> strace_filter;  // -P and -e options
  int status;
  bool play_recorded;
};

// Every other call of each kind that a play makes fails with EINTR. The
// loader of a binary linked to shared libraries retries none of its own
// calls, so there only the play's own files are named.
std::vector<std::string> InterruptedCalls() {
  std::vector<std::string> filter;
  if (!DOORTALLY_RUNTIME_LINKED_IN) {
    filter = {"-P", "qtdrlist.dat", "-P", "qtbull.ans", "-P", "node1/DOOR.SYS", "-P", "doors.ans",
              "-P", ".qtdrlist.dat.lock", "-P", ".doors.ans.lock"};
  }
  filter.insert(filter.end(),
                {"-e", "inject=openat,read,pread64,pwrite64,write,fdatasync:error=EINTR:when=1+2"});
  return filter;
}

TEST(StraceInjectTest, FailedCallsOfARealPlay) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  SKIP_UNDER_EMULATOR(testing::kStraceSeesTheEmulator);
  const std::vector<Fault> faults = {
      // The list's reads: the doors up to this one (for the warning of a
      // door past the first free one), the record, the doors for the bulletin.
      {"read of the doors before the lock",
       {"-P", "qtdrlist.dat", "-e", "inject=pread64:error=EIO:when=1"},
       161,
       false},
      {"read of the record",
       {"-P", "qtdrlist.dat", "-e", "inject=pread64:error=EIO:when=2"},
       161,
       false},
      // Both calls are named: OFD locks are fcntl, the branch without them
      // flock. The lock is on the lock file beside the list.
      {"lock of the door list",
       {"-P", ".qtdrlist.dat.lock", "-e", "inject=fcntl,flock:error=EIO:when=1"},
       162,
       false},
      {"write of the record",
       {"-P", "qtdrlist.dat", "-e", "inject=pwrite64:error=ENOSPC:when=1"},
       101,
       false},
      {"close after the record",
       {"-P", "qtdrlist.dat", "-e", "inject=close:error=EIO:when=1"},
       160,
       true},
      {"read of the list for the bulletin",
       {"-P", "qtdrlist.dat", "-e", "inject=pread64:error=EIO:when=3"},
       161,
       true},
      {"template read", {"-P", "qtbull.ans", "-e", "inject=read:error=EIO:when=1"}, 161, true},
      {"bulletin write", {"-e", "inject=write:error=ENOSPC:when=1"}, 101, true},
      {"bulletin flush", {"-e", "inject=fdatasync:error=EIO:when=1"}, 160, true},
      {"bulletin move", {"-e", "inject=rename:error=EROFS:when=1"}, 150, true},
      // Every other call of each kind interrupted: each is retried, and the
      // play ends as if nothing had happened.
      {"interrupted calls", InterruptedCalls(), 0, true},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    testing::ScopedTempDir dir;
    testing::Board board;
    board.doors[0].TimesPlayed = 41;
    testing::MakeBoard(board);
    WriteFileBytes("doors.ans", "THE OLD BULLETIN\r\n");
    // Made by an earlier run, as on a board in use, so that -P finds them.
    for (const char* guarded : {"qtdrlist.dat", "doors.ans"}) {
      LockFile::Beside(FollowLinks(guarded), kLockSuffix);
    }

    // LeakSanitizer cannot run under ptrace; a sanitizer build keeps the rest.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null";
    for (const std::string& option : fault.strace_filter) command += " '" + option + "'";
    command += std::string(" ") + DOORTALLY_BINARY + " node1 1 doors.ans >output 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), fault.status) << ReadFileBytes("output");
    EXPECT_EQ(ReadFileBytes("output").find("ERROR :") != std::string::npos, fault.status != 0);
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, fault.play_recorded ? 42 : 41);
    EXPECT_EQ(ReadDoorList("qtdrlist.dat").size(), 999u);
    if (fault.status == 0) {
      // Rebuilt whole: the row of door 1, and the closing line at its end.
      const std::string bulletin = ReadFileBytes("doors.ans");
      EXPECT_NE(bulletin.find("KEEP"), std::string::npos) << bulletin;
      EXPECT_TRUE(bulletin.ends_with("Lantern Hill Software\r\n")) << bulletin;
    } else {
      EXPECT_EQ(ReadFileBytes("doors.ans"), "THE OLD BULLETIN\r\n");
    }
    for (const std::string& name : testing::Listing()) EXPECT_NE(name.front(), '.') << name;
  }
}

}  // namespace
}  // namespace doortally
