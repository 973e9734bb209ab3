#include "files/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "test_support.h"

namespace doortally {
namespace {

TEST(RunErrorTest, ErrnoTable) {
  struct Row {
    int err;
    IoOp op;
    int code;
  };
  const Row rows[] = {
      {ENOENT, IoOp::kOther, 2},   {ENOTDIR, IoOp::kOther, 3}, {ENAMETOOLONG, IoOp::kOther, 3},
      {ELOOP, IoOp::kOther, 3},    {EMFILE, IoOp::kOther, 4},  {ENFILE, IoOp::kOther, 4},
      {EACCES, IoOp::kOther, 5},   {EPERM, IoOp::kOther, 5},   {EISDIR, IoOp::kOther, 5},
      {ETXTBSY, IoOp::kOther, 5},  {EBADF, IoOp::kRead, 6},    {EROFS, IoOp::kWrite, 150},
      {ENOSPC, IoOp::kWrite, 101}, {EDQUOT, IoOp::kWrite, 101}, {EFBIG, IoOp::kWrite, 101},
      {ENXIO, IoOp::kOther, 152},  {ENODEV, IoOp::kOther, 152}, {EIO, IoOp::kRead, 161},
      {EIO, IoOp::kWrite, 160},    {EIO, IoOp::kOther, 162},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ErrorCodeForErrno(row.err, row.op), row.code) << "errno " << row.err;
  }
}

TEST(RunErrorTest, UnlistedErrnoGetsACodeTheErrorTableDoesNotName) {
  EXPECT_EQ(ErrorCodeForErrno(EOVERFLOW, IoOp::kOther), kUnlistedSystemError);
  EXPECT_EQ(ErrorCodeForErrno(ECONNRESET, IoOp::kRead), kUnlistedSystemError);
}

TEST(RunErrorTest, MissingFileIsTwoButAMissingDirectoryOnTheWayIsThree) {
  testing::ScopedTempDir dir;
  testing::WriteFileBytes("present", "");
  EXPECT_EQ(ErrorCodeForErrno(ENOENT, IoOp::kOther, "absent.ans"), 2);
  EXPECT_EQ(ErrorCodeForErrno(ENOENT, IoOp::kOther, dir.path() + "/absent.ans"), 2);
  EXPECT_EQ(ErrorCodeForErrno(ENOENT, IoOp::kOther, "nodir/absent.ans"), 3);
  EXPECT_EQ(ErrorCodeForErrno(ENOENT, IoOp::kOther, "present/absent.ans"), 3);
}

}  // namespace
}  // namespace doortally
