// The editor's claim in one process: open file descriptions of their own make
// two claims meet as two processes' would, so every case runs in-process.
#include "files/folder_claim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_files.h"

namespace doortally {
namespace {

using testing::Listing;
using testing::WriteFileBytes;

class FolderClaimTest : public ::testing::Test {
 protected:
  FolderClaimTest() {
    mkdir("board", 0755);
    mkdir("elsewhere", 0755);
    WriteFileBytes("board/qtdrlist.dat", "list");
    symlink("../board/qtdrlist.dat", "elsewhere/qtdrlist.dat");
  }
  testing::ScopedTempDir dir_;
};

TEST_F(FolderClaimTest, OneClaimAtATimeWhereverTheFileIsReachedFrom) {
  struct Case {
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"board/qtdrlist.dat", "board/qtdrlist.dat"},
      {"board/qtdrlist.dat", "elsewhere/qtdrlist.dat"},  // a link names the list's home
      {"elsewhere/qtdrlist.dat", "board/qtdrlist.dat"},
      {"board/not-yet-there", "board/not-yet-there"},  // a missing file: its name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    {
      const std::optional<FolderClaim> first = FolderClaim::TryClaimFolderOf(c.first);
      ASSERT_TRUE(first);
      EXPECT_FALSE(FolderClaim::TryClaimFolderOf(c.second));
      EXPECT_FALSE(FolderClaim::TryClaimFolderOf(c.first));
    }
    // Dropped with its holder: the next claim is had at once.
    EXPECT_TRUE(FolderClaim::TryClaimFolderOf(c.second));
  }
  // Another file is another claim.
  const std::optional<FolderClaim> board = FolderClaim::TryClaimFolderOf("board/qtdrlist.dat");
  ASSERT_TRUE(board);
  EXPECT_TRUE(FolderClaim::TryClaimFolderOf("board/other.dat"));
}

// Plays lock the list's lock file (OFD locks or flock), and other programs
// may lock the folder or the list: a claim holds none of them up.
TEST_F(FolderClaimTest, MeetsNoLockOnTheFolderOrItsFiles) {
  const std::optional<FolderClaim> claim = FolderClaim::TryClaimFolderOf("board/qtdrlist.dat");
  ASSERT_TRUE(claim);
  const LockFile batches = LockFile::Beside(FollowLinks("board/qtdrlist.dat"), kLockSuffix);
  EXPECT_TRUE(batches.TryLock(LockMode::kExclusive));
  const int folder = open("board", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  EXPECT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
  close(folder);
  const int list = open("board/qtdrlist.dat", O_RDWR | O_CLOEXEC);
  ASSERT_GE(list, 0);
  EXPECT_EQ(flock(list, LOCK_EX | LOCK_NB), 0);
#if defined(F_OFD_SETLK)
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  EXPECT_EQ(fcntl(list, F_OFD_SETLK, &whole), 0);
#endif
  close(list);
  EXPECT_EQ(Listing("board"), std::vector<std::string>{"qtdrlist.dat"});
}

}  // namespace
}  // namespace doortally
