/*
 * Checks how a failed system call becomes a numbered run error. The first tests hand errno values
 * straight to ErrorCodeForErrno, with the operation and sometimes a path, and compare the code
 * alone. The last goes the whole way: RaisedFor plants a value in errno, lets RaiseSystemError
 * throw, and returns the caught error so that its code and its DetailText can be compared. The
 * errno values are supplied by hand, but the scratch folder's contents still matter, since the
 * code can depend on which folders exist.
 */
#include "files/run_error.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/account_names.h"
#include "files/system_error.h"
#include "test_files.h"

namespace doortally {
namespace {

TEST(RunErrorTest, ErrnoTable) {
  struct Row {
    int err;
    IoOp op;
    int code;
  };
  // EIO shows why the operation is passed along: the same errno is 161 for a read, 160 for a write
  // and 162 for kOther.
  const Row rows[] = {
      {ENOENT, IoOp::kOther, 2},   {ENOTDIR, IoOp::kOther, 3},  {ENAMETOOLONG, IoOp::kOther, 3},
      {ELOOP, IoOp::kOther, 3},    {EMFILE, IoOp::kOther, 4},   {ENFILE, IoOp::kOther, 4},
      {EACCES, IoOp::kOther, 5},   {EPERM, IoOp::kOther, 5},    {EISDIR, IoOp::kOther, 5},
      {ETXTBSY, IoOp::kOther, 5},  {EBADF, IoOp::kRead, 6},     {EROFS, IoOp::kWrite, 150},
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
  // A plain file, so in present/absent.ans the step before the last exists but is no folder; that
  // gives 3, just as the missing nodir does.
  testing::WriteFileBytes("present", "");
  EXPECT_EQ(ErrorCodeForErrno(ENOENT, IoOp::kOther, "absent.ans"), 2);
  EXPECT_EQ(ErrorCodeForErrno(ENOENT, IoOp::kOther, dir.path() + "/absent.ans"), 2);
  EXPECT_EQ(ErrorCodeForErrno(ENOENT, IoOp::kOther, "nodir/absent.ans"), 3);
  EXPECT_EQ(ErrorCodeForErrno(ENOENT, IoOp::kOther, "present/absent.ans"), 3);
}

// The error that `op` on `path` raises when the system says `err`.
RunError RaisedFor(int err, FileOp op, const std::string& path) {
  try {
    // Set right before the call, since anything in between could overwrite errno.
    errno = err;
    RaiseSystemError(op, path);
  } catch (const RunError& error) {
    return error;
  }
  // Reached only if nothing was thrown; no row expects code 0, so the comparison then fails.
  return RunError{0};
}

TEST(RunErrorTest, AFailedCallCarriesTheFileTheRunTheReasonAndTheFix) {
  testing::ScopedTempDir dir;
  // With text present and none absent, the same ENOENT gives 2 for text/doors.ans and 3 for
  // none/doors.ans.
  std::filesystem::create_directory("text");
  struct Row {
    int err;
    FileOp op;
    std::string path;
    int code;
    std::string text;  // DetailText from its "; run in"
  };
  const std::string run = "; run in " + dir.path() + " as " + AccountText(geteuid());
  // A relative path is followed by its full form in parentheses; /etc/passwd is already absolute
  // and stands alone.
  const std::vector<Row> rows = {
      {ENOENT, FileOp::kOpen, "qtbull.ans", 2,
       "open qtbull.ans (" + dir.path() + "/qtbull.ans): No such file or directory" + run +
           "; fix: qtbull.ans must be in the folder the run was in: run doortally in the "
           "board's folder that holds it, or put it there"},
      {ENOENT, FileOp::kOpen, "text/doors.ans", 2,
       "open text/doors.ans (" + dir.path() + "/text/doors.ans): No such file or directory" + run +
           "; fix: doors.ans must be in the folder text"},
      {ENOENT, FileOp::kCreate, "none/doors.ans", 3,
       "create none/doors.ans (" + dir.path() + "/none/doors.ans): No such file or directory" +
           run + "; fix: the folder none does not exist"},
      {EROFS, FileOp::kReplace, "text/doors.ans", 150,
       "replace text/doors.ans (" + dir.path() + "/text/doors.ans): Read-only file system" + run +
           "; fix: the file system of doors.ans must be mounted read-write"},
      {ENOSPC, FileOp::kWrite, "text/doors.ans", 101,
       "write text/doors.ans (" + dir.path() + "/text/doors.ans): No space left on device" + run +
           "; fix: free space (or quota) on the file system of doors.ans"},
      {EMFILE, FileOp::kOpen, "/etc/passwd", 4,
       "open /etc/passwd: Too many open files" + run +
           "; fix: raise the limit of open files (ulimit -n)"},
      // No fix known: the reason alone.
      {EIO, FileOp::kRead, "text/doors.ans", 161,
       "read text/doors.ans (" + dir.path() + "/text/doors.ans): Input/output error" + run},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const RunError error = RaisedFor(row.err, row.op, row.path);
    EXPECT_EQ(error.code, row.code);
    // Stops the test here when there is no detail, because the next line dereferences it.
    ASSERT_TRUE(error.detail.has_value());
    EXPECT_EQ(DetailText(*error.detail), row.text);
  }
}

}  // namespace
}  // namespace doortally
