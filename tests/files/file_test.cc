// The file layer's own checks that no fault seam can stand in for: the seam
// fails a call before it is made, so a result the code ignores shows only
// when the system itself fails it.
#include "files/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/run_error.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::RunErrorOf;
using testing::WriteFileBytes;

TEST(FileTest, AFailedCloseIsReported) {
  testing::ScopedTempDir dir;
  WriteFileBytes("list", "x");
  File file = File::Open("list", O_RDONLY);
  close(file.fd());  // the system's close now fails with EBADF
  EXPECT_EQ(RunErrorOf([&] { file.Close(); }), kInvalidHandle);
}

TEST(AtomicFileTest, CommitIfAbsentKeepsAFileThatAppearedMeanwhile) {
  testing::ScopedTempDir dir;
  {
    AtomicFile created("qtdrlist.dat");
    created.file().Write("ours", 4);
    WriteFileBytes("qtdrlist.dat", "theirs");  // another node's editor was quicker
    EXPECT_FALSE(created.CommitIfAbsent());
  }
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), "theirs");
  EXPECT_EQ(testing::Listing(), std::vector<std::string>{"qtdrlist.dat"});
  std::remove("qtdrlist.dat");
  {
    AtomicFile created("qtdrlist.dat");
    created.file().Write("ours", 4);
    EXPECT_TRUE(created.CommitIfAbsent());
  }
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), "ours");
  EXPECT_EQ(testing::Listing(), std::vector<std::string>{"qtdrlist.dat"});
}

}  // namespace
}  // namespace doortally
