// The lock files beside the board's files: who may open a new one, and what
// is refused at its name.
#include "files/lock_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::RunErrorOf;
using testing::WriteFileBytes;

FileInfo Stat(Permissions mode, AccountId uid, GroupId gid) {
  FileInfo info;
  info.kind = FileKind::kPlain;
  info.permissions = mode;
  info.owner = uid;
  info.group = gid;
  return info;
}

// Read and write for exactly the classes that may write the file.
TEST(LockFileTest, ANewLockFileIsOpenToTheFileWritersOnly) {
  struct Case {
    mode_t file;
    mode_t lock_file;
  };
  const Case cases[] = {
      {0644, 0600}, {0664, 0660}, {0666, 0666}, {0604, 0600},
      {0620, 0660}, {0444, 0000}, {0602, 0606},
  };
  FileInfo folder = Stat(02775, 0, 4100);
  folder.kind = FileKind::kFolder;
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.file);
    const LockFileAccess access = NewLockFileAccess(Stat(c.file, 4001, 4100), folder);
    // Made by another user than the file's owner, it is its maker's to open.
    const mode_t expected = root ? c.lock_file : (c.lock_file | 0600);
    EXPECT_EQ(access.mode, expected);
    EXPECT_EQ(access.uid, root ? 4001u : geteuid());
    EXPECT_EQ(access.gid, 4100u);
  }
  // No file yet: whoever may make it in the folder, as the umask leaves them.
  const mode_t previous = umask(022);
  EXPECT_EQ(NewLockFileAccess(std::nullopt, folder).mode, 0640u);
  umask(002);
  EXPECT_EQ(NewLockFileAccess(std::nullopt, folder).mode, 0660u);
  umask(previous);
  EXPECT_EQ(NewLockFileAccess(std::nullopt, folder).gid, 4100u);
}

TEST(LockFileTest, MadeOnceWithItsAccessAndOpenedAsItIsAfter) {
  testing::ScopedTempDir dir;
  WriteFileBytes("doors.ans", "");
  ASSERT_EQ(chmod("doors.ans", 0664), 0);
  {
    const LockFile made = LockFile::Beside(FollowLinks("doors.ans"), kLockSuffix);
    made.WriteWords({1, 2, 3, 4, 5});
  }
  struct stat info {};
  ASSERT_EQ(lstat(".doors.ans.lock", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
  const LockFile opened = LockFile::Beside(FollowLinks("doors.ans"), kLockSuffix);
  EXPECT_EQ(opened.ReadState().words[2], 3u);
  EXPECT_EQ(opened.info().id.inode, info.st_ino);
}

// Anything but a plain file at the lock file's name is refused at once: a
// FIFO is never waited on, a link never followed, a folder never used.
TEST(LockFileTest, AnythingButAPlainFileAtItsNameIsErrorFive) {
  const std::function<void()> plants[] = {
      [] { ASSERT_EQ(mkfifo(".doors.ans.lock", 0666), 0); },
      [] { std::filesystem::create_symlink("elsewhere", ".doors.ans.lock"); },
      [] { std::filesystem::create_symlink("missing", ".doors.ans.lock"); },
      [] { std::filesystem::create_directory(".doors.ans.lock"); },
  };
  for (const auto& plant : plants) {
    testing::ScopedTempDir dir;
    WriteFileBytes("doors.ans", "");
    WriteFileBytes("elsewhere", "keep");
    plant();
    EXPECT_EQ(RunErrorOf([] { LockFile::Beside(FollowLinks("doors.ans"), kLockSuffix); }),
              kAccessDenied);
    EXPECT_EQ(ReadFileBytes("elsewhere"), "keep");
    EXPECT_FALSE(testing::FileExists("missing"));
  }
}

}  // namespace
}  // namespace doortally
