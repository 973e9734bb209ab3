// The error table for Windows' error codes: the DOS ones as they are, the
// critical errors as 150 to 162, a sharing or lock violation as 5; a file
// absent from a missing folder is 3; and a real sharing violation, a file
// another program holds open with no sharing, is error 5 with its fix.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "files/file.h"
#include "files/run_error.h"
#include "files/system_error.h"
#include "test_files.h"

namespace doortally {
namespace {

// The error that `op` on `path` raises when the system says `error`.
RunError RaisedFor(DWORD error, FileOp op, const std::string& path = "doors.ans") {
  SetLastError(error);
  return SystemError(op, path);
}

TEST(RunErrorWin32Test, WindowsErrorTable) {
  const struct {
    DWORD error;
    FileOp op;
    int code;
  } rows[] = {
      {ERROR_FILE_NOT_FOUND, FileOp::kOpen, kFileNotFound},
      {ERROR_PATH_NOT_FOUND, FileOp::kOpen, kPathNotFound},
      {ERROR_TOO_MANY_OPEN_FILES, FileOp::kOpen, kTooManyOpenFiles},
      {ERROR_ACCESS_DENIED, FileOp::kReplace, kAccessDenied},
      {ERROR_INVALID_HANDLE, FileOp::kWrite, kInvalidHandle},
      {ERROR_SHARING_VIOLATION, FileOp::kOpen, kAccessDenied},
      {ERROR_LOCK_VIOLATION, FileOp::kLock, kAccessDenied},
      {ERROR_INVALID_NAME, FileOp::kOpen, kPathNotFound},
      {ERROR_FILENAME_EXCED_RANGE, FileOp::kCreate, kPathNotFound},
      {ERROR_DISK_FULL, FileOp::kWrite, kDiskFull},
      {ERROR_HANDLE_DISK_FULL, FileOp::kWrite, kDiskFull},
      {ERROR_IO_DEVICE, FileOp::kRead, kReadFault},
      {ERROR_IO_DEVICE, FileOp::kWrite, kWriteFault},
      {ERROR_IO_DEVICE, FileOp::kLock, kHardwareFailure},
      {ERROR_WRITE_PROTECT, FileOp::kReplace, kWriteProtected},
      {ERROR_NOT_READY, FileOp::kOpen, 152},
      {ERROR_GEN_FAILURE, FileOp::kRead, kHardwareFailure},
      {ERROR_NOT_SUPPORTED, FileOp::kLock, kUnlistedSystemError},
  };
  for (const auto& row : rows) {
    const RunError error = RaisedFor(row.error, row.op);
    EXPECT_EQ(error.code, row.code) << "Windows error " << row.error;
    ASSERT_TRUE(error.detail.has_value());
    EXPECT_FALSE(error.detail->reason.empty()) << "Windows error " << row.error;
  }
}

TEST(RunErrorWin32Test, AFileAbsentFromAMissingFolderIsThree) {
  testing::ScopedTempDir dir;
  std::filesystem::create_directory("text");
  EXPECT_EQ(RaisedFor(ERROR_FILE_NOT_FOUND, FileOp::kOpen, "text\\doors.ans").code, kFileNotFound);
  EXPECT_EQ(RaisedFor(ERROR_FILE_NOT_FOUND, FileOp::kOpen, "none\\doors.ans").code, kPathNotFound);
  EXPECT_EQ(RaisedFor(ERROR_FILE_NOT_FOUND, FileOp::kOpen, "none/doors.ans").detail->fix,
            "the folder none does not exist");
}

TEST(RunErrorWin32Test, AFileAnotherProgramHoldsWithNoSharingIsErrorFiveWithItsFix) {
  testing::ScopedTempDir dir;
  testing::WriteFileBytes("qtdrlist.dat", "list");
  const HANDLE held = CreateFileA("qtdrlist.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RunError error{0};
  try {
    File::Open("qtdrlist.dat", Access::kRead);
  } catch (const RunError& raised) {
    error = raised;
  }
  CloseHandle(held);
  EXPECT_EQ(error.code, kAccessDenied);
  ASSERT_TRUE(error.detail.has_value());
  EXPECT_EQ(error.detail->fix, "another program holds qtdrlist.dat open: let it end");
  EXPECT_EQ(testing::RunErrorOf([] { File::Open("qtdrlist.dat", Access::kRead); }), 0);
}

}  // namespace
}  // namespace doortally
