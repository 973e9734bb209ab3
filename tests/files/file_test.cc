// The file layer's own checks that no fault seam can stand in for: the seam
// fails a call before it is made, so a result the code ignores shows only
// when the system itself fails it.
#include "files/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/file_posix.h"
#include "files/run_error.h"
#include "test_support.h"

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

}  // namespace
}  // namespace doortally
