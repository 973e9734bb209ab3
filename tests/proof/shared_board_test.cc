// A board shared by several accounts: one that may only read the board's
// files cannot hold up a play, a build or the editor, and a temporary name
// that something else has taken never stops a writer.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doorlist/door_list_file.h"
#include "doorlist/statistics_reset.h"
#include "editor/list_operations.h"
#include "files/file.h"
#include "files/folder_claim.h"
#include "files/lock_file.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::Listing;
using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::RunResult;
using testing::WriteFileBytes;

using testing::kBoardGroup;
using testing::kNode;
using testing::kOtherNode;
using testing::kReader;

// The README's set-up: a folder of root's in the board's group, setgid and
// writable by the group, files writable by the group.
class SharedBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_OTHER_ACCOUNTS();
    chmod(scratch_.path().c_str(), 0755);
    std::filesystem::copy_file(DOORTALLY_BINARY, "doortally");
    std::filesystem::create_directory("board");
    std::filesystem::current_path("board");
    testing::MakeBoard();
    WriteFileBytes("doors.ans", "old");
    for (const char* name : {"qtdrlist.dat", "qtbull.ans", "doors.ans", "node1/DOOR.SYS"}) {
      ASSERT_EQ(chown(name, 0, kBoardGroup), 0);
      ASSERT_EQ(chmod(name, 0664), 0);
    }
    ASSERT_EQ(chown(".", 0, kBoardGroup), 0);
    ASSERT_EQ(chmod(".", 02775), 0);
  }
  testing::RunOptions As(uid_t uid) const {
    testing::RunOptions options;
    options.program = scratch_.path() + "/doortally";
    options.program_prefix = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                              "--regid=" + std::to_string(uid),
                              "--groups=" + std::to_string(kBoardGroup), "--"};
    return options;
  }
  RunResult Play(uid_t uid, const std::string& door = "1") const {
    return RunDoorTallyBinary({"node1", door, "doors.ans"}, As(uid));
  }
  int Plays() const { return ReadDoorList("qtdrlist.dat")[0].TimesPlayed; }

  testing::ScopedTempDir scratch_;
};

// Every lock that an account which may only read could take on the board's
// files and folder, through descriptors opened for reading.
bool TakeEveryReadersLock() {
  if (setgroups(0, nullptr) != 0 || setgid(kReader) != 0 || setuid(kReader) != 0) return false;
  static std::vector<int> held;  // kept by the child until it ends
  for (const char* name : {"qtdrlist.dat", "doors.ans", "."}) {
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct flock first_byte {};
    first_byte.l_type = F_RDLCK;
    first_byte.l_whence = SEEK_SET;
    first_byte.l_len = 1;
    struct flock whole = first_byte;
    whole.l_len = 0;
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &whole) != 0 || flock(fd, LOCK_SH | LOCK_NB) != 0) {
      return false;
    }
    const int byte_fd = open(name, O_RDONLY | O_CLOEXEC);
    if (byte_fd < 0 || fcntl(byte_fd, F_SETLK, &first_byte) != 0) return false;
    held.insert(held.end(), {fd, byte_fd});
  }
  // The lock files themselves it cannot even open.
  for (const char* name : {".qtdrlist.dat.lock", ".doors.ans.lock", ".qtdrlist.dat.editlock"}) {
    if (open(name, O_RDONLY | O_CLOEXEC) >= 0 || errno != EACCES) return false;
  }
  return true;
}

TEST_F(SharedBoardTest, AnAccountThatMayOnlyReadHoldsNothingUp) {
  ASSERT_EQ(Play(kNode).status, 0);  // the lock files are made by the first runs
  ASSERT_TRUE(FolderClaim::TryClaimFolderOf("qtdrlist.dat"));
  const testing::LockHolder reader(TakeEveryReadersLock);
  ASSERT_TRUE(reader.ready());
  const RunResult play = Play(kNode);
  EXPECT_EQ(play.status, 0) << play.output;
  EXPECT_EQ(Plays(), 2);
  EXPECT_NE(ReadFileBytes("doors.ans"), "old");
  WriteFileBytes("doors.ans", "old");
  const RunResult build = RunDoorTallyBinary({"/B", "doors.ans"}, As(kOtherNode));
  EXPECT_EQ(build.status, 0) << build.output;
  EXPECT_NE(ReadFileBytes("doors.ans"), "old");
  EXPECT_TRUE(FolderClaim::TryClaimFolderOf("qtdrlist.dat"));  // the editor's claim
}

// The lock files are for the file's writers only, as the file's own mode
// says who they are, and in the file's group.
TEST_F(SharedBoardTest, LockFilesOpenToTheFileWritersOnly) {
  ASSERT_EQ(chmod("doors.ans", 0644), 0);  // the bulletin, root's alone to write
  ASSERT_EQ(RunDoorTallyBinary({"/B", "doors.ans"}).status, 0);
  ASSERT_EQ(Play(kNode, "2").status, 5);  // a node may not write the bulletin
  EXPECT_EQ(Plays(), 0);
  struct Expected {
    const char* name;
    mode_t mode;
  };
  for (const Expected& e :
       {Expected{".qtdrlist.dat.lock", 0660}, Expected{".doors.ans.lock", 0600}}) {
    struct stat info {};
    ASSERT_EQ(lstat(e.name, &info), 0) << e.name;
    EXPECT_EQ(info.st_mode & 07777, e.mode) << e.name;
    EXPECT_EQ(info.st_gid, kBoardGroup) << e.name;
  }
}

// Row by row, something not DoorTally's own takes a temporary name: the
// writers go on with another name of the pattern, and what was planted is
// never followed, opened or written.
TEST_F(SharedBoardTest, ATakenTemporaryNameNeverStopsAWriter) {
  WriteFileBytes("../outside", "keep");
  for (const char* temporary : {".doors.ans.tmp", ".qtdrlist.dat.tmp"}) {
    struct Planted {
      const char* what;
      void (*plant)(const std::string&);
    };
    const Planted planted[] = {
        {"a folder with a file in it",
         [](const std::string& at) {
           std::filesystem::create_directory(at);
           WriteFileBytes(at + "/x", "");
         }},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); }},
        {"a link",
         [](const std::string& at) { std::filesystem::create_symlink("../outside", at); }},
    };
    for (const Planted& p : planted) {
      SCOPED_TRACE(std::string(temporary) + ", " + p.what);
      p.plant(temporary);
      const int plays = Plays();
      const RunResult play = Play(kNode);
      EXPECT_EQ(play.status, 0) << play.output;
      const RunResult reset = RunDoorTallyBinary({"/C"}, As(kNode));
      EXPECT_EQ(reset.status, 0) << reset.output;
      EXPECT_EQ(Plays(), 0) << "played " << plays + 1;
      EXPECT_NE(ReadFileBytes("doors.ans").find("KEEP"), std::string::npos);
      EXPECT_EQ(ReadFileBytes("../outside"), "keep");
      // Only a folder stays; nothing of the writers is left beside it.
      std::vector<std::string> expected = {"doors.ans", "node1", "qtbull.ans", "qtdrlist.dat"};
      if (std::filesystem::is_directory(temporary)) expected.insert(expected.begin(), temporary);
      EXPECT_EQ(Listing(), expected);
      std::filesystem::remove_all(temporary);
    }
  }
}

// A lock file is no place for a bulletin: replacing it would let two builds
// of the bulletin, or two batches of the list, run at once.
TEST_F(SharedBoardTest, ABulletinPathNamingALockFileIsErrorFive) {
  ASSERT_EQ(Play(kNode).status, 0);
  for (const char* lock_file :
       {".qtdrlist.dat.lock", ".doors.ans.lock", ".qtdrlist.dat.editlock"}) {
    SCOPED_TRACE(lock_file);
    struct stat before {};
    lstat(lock_file, &before);
    const RunResult play = RunDoorTallyBinary({"node1", "1", lock_file}, As(kNode));
    EXPECT_EQ(play.status, 5) << play.output;
    struct stat after {};
    lstat(lock_file, &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  EXPECT_EQ(Plays(), 1);  // refused before the play is counted
}

// In a sticky folder open to all, another user's file under the temporary
// name may not be removed: the bulletin is built under another name.
TEST_F(SharedBoardTest, AnotherUsersFileUnderTheTemporaryNameInAStickyFolder) {
  std::filesystem::create_directory("pub");
  ASSERT_EQ(chmod("pub", 01777), 0);
  WriteFileBytes("pub/doors.ans", "old");
  ASSERT_EQ(chown("pub/doors.ans", kNode, kBoardGroup), 0);
  WriteFileBytes("pub/.doors.ans.tmp", "theirs");
  ASSERT_EQ(chown("pub/.doors.ans.tmp", kOtherNode, kOtherNode), 0);
  const RunResult build = RunDoorTallyBinary({"/B", "pub/doors.ans"}, As(kNode));
  EXPECT_EQ(build.status, 0) << build.output;
  EXPECT_NE(ReadFileBytes("pub/doors.ans").find("KEEP"), std::string::npos);
  EXPECT_EQ(ReadFileBytes("pub/.doors.ans.tmp"), "theirs");
  EXPECT_EQ(Listing("pub"), (std::vector<std::string>{".doors.ans.tmp", "doors.ans"}));
}

// A writer killed between naming its temporary file and moving it into
// place: the next run that writes the same file removes it, a play for the
// list's (which writes the list in place) as for the bulletin's.
TEST_F(SharedBoardTest, ATemporaryFileOfAKilledWriterGoesWithTheNextWriter) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  SKIP_UNDER_EMULATOR(testing::kStraceSeesTheEmulator);
  struct Killed {
    std::vector<std::string> arguments;
    const char* rename;  // which rename the kill comes at
    const char* left;
  };
  for (const Killed& k : {Killed{{"/C"}, "1", ".qtdrlist.bak.tmp"},  // the backup's
                          Killed{{"/C"}, "2", ".qtdrlist.dat.tmp"},
                          Killed{{"node1", "1", "doors.ans"}, "1", ".doors.ans.tmp"}}) {
    SCOPED_TRACE(k.left);
    testing::RunOptions killed_at_rename = As(kNode);
    killed_at_rename.program_prefix.insert(
        killed_at_rename.program_prefix.begin(),
        {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e",
         std::string("inject=rename:signal=SIGKILL:when=") + k.rename});
    killed_at_rename.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    RunDoorTallyBinary(k.arguments, killed_at_rename);
    ASSERT_TRUE(testing::FileExists(k.left));
    const RunResult play = Play(kOtherNode, "2");
    EXPECT_EQ(play.status, 0) << play.output;
    EXPECT_FALSE(testing::FileExists(k.left));
  }
}

}  // namespace
}  // namespace doortally
