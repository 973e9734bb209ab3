// The file layer's own checks that no fault seam can stand in for: the seam
// fails a call before it is made, so a result the code ignores shows only
// when the system itself fails it.
#include "files/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/run_error.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::RunErrorOf;
using testing::WriteFileBytes;

TEST(FileTest, AFailedCloseIsReported) {
  testing::ScopedTempDir dir;
  WriteFileBytes("list", "x");
  File file = File::Open("list", O_RDONLY);
  close(file.fd());  // the system's close now fails with EBADF
  EXPECT_EQ(RunErrorOf([&] { file.Close(); }), kInvalidHandle);
}

}  // namespace
}  // namespace doortally
