// The file layer's own checks that no fault seam can stand in for: the seam
// fails a call before it is made, so a result the code ignores shows only
// when the system itself fails it.
#include "files/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/file_posix.h"
#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

using testing::RunErrorOf;
using testing::WriteFileBytes;

TEST(FileTest, AFailedCloseIsReported) {
  testing::ScopedTempDir dir;
  WriteFileBytes("list", "x");
  File file = File::Open("list", Access::kRead);
  close(DescriptorOf(file));  // the system's close now fails with EBADF
  EXPECT_EQ(RunErrorOf([&] { file.Close(); }), kInvalidHandle);
}

// What each access opens the file for, and what it does to a file there.
TEST(FileTest, EachAccessOpensAsItSays) {
  testing::ScopedTempDir dir;
  WriteFileBytes("kept", "old");
  EXPECT_EQ(File::OpenIfExists("absent", Access::kReadWrite), std::nullopt);
  File::Open("kept", Access::kWrite).WriteAt(0, "N", 1);
  EXPECT_EQ(testing::ReadFileBytes("kept"), "Nld");
  {
    const File appended = File::Open("kept", Access::kAppend);
    appended.Write("+1", 2);
    File::Open("new log", Access::kAppend).Write("line", 4);
  }
  EXPECT_EQ(testing::ReadFileBytes("kept"), "Nld+1");
  EXPECT_EQ(testing::ReadFileBytes("new log"), "line");
  File::Open("kept", Access::kCreate).Write("x", 1);
  EXPECT_EQ(testing::ReadFileBytes("kept"), "x");
  // Read-only opens refuse a write; the others refuse a read.
  EXPECT_NE(RunErrorOf([] { File::Open("kept", Access::kRead).Write("y", 1); }), 0);
  char byte = 0;
  EXPECT_NE(RunErrorOf([&] { File::Open("kept", Access::kAppend).Read(&byte, 1); }), 0);
  EXPECT_EQ(File::Open("kept", Access::kReadWrite).Read(&byte, 1), 1u);
  EXPECT_EQ(byte, 'x');
}

// What the layer says of a file is what the system says, in its own terms:
// the permission bits without the kind, a link as a link by its name alone.
TEST(FileTest, FileInfoTellsKindIdentitySizeLinksOwnerAndPermissions) {
  testing::ScopedTempDir dir;
  WriteFileBytes("list", "12345");
  ASSERT_EQ(chmod("list", 02640), 0);
  ASSERT_EQ(link("list", "second name"), 0);
  ASSERT_EQ(symlink("list", "link"), 0);
  ASSERT_EQ(mkdir("folder", 0700), 0);
  ASSERT_EQ(chmod("folder", 0750), 0);  // whatever the umask
  struct stat system {};
  ASSERT_EQ(stat("list", &system), 0);

  const FileInfo info = File::Open("list", Access::kRead).Stat();
  EXPECT_EQ(info.kind, FileKind::kPlain);
  EXPECT_EQ(info.id, (FileId{system.st_dev, system.st_ino}));
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.links, 2u);
  EXPECT_EQ(info.owner, system.st_uid);
  EXPECT_EQ(info.group, system.st_gid);
  EXPECT_EQ(info.permissions, 02640u);

  EXPECT_TRUE(SameFile(*StatPath("second name"), info));
  EXPECT_TRUE(SameFile(*StatPath("link"), info));
  EXPECT_EQ(StatName("link")->kind, FileKind::kLink);
  EXPECT_FALSE(SameFile(*StatName("link"), info));
  EXPECT_EQ(StatPath("folder")->kind, FileKind::kFolder);
  EXPECT_EQ(StatPath("folder")->permissions, 0750u);
  EXPECT_EQ(StatName("absent"), std::nullopt);
  EXPECT_EQ(StatPath("absent"), std::nullopt);
}

}  // namespace
}  // namespace doortally
