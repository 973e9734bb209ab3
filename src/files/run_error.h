// The run-time error of DoorTally: every failed system call ends the run as
// one of these, carrying the error number that the exit report names and the
// process returns. Raised here, in the file layer, and caught in one place
// (the shell); no operation returns an error status.
#pragma once

#include <string_view>

namespace doortally {

struct RunError {
  int code;
};

// A user break (Ctrl-C, TERM, HUP): a halt with status 255 and no error line.
struct UserBreak {};

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kWriteProtected = 150;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kWriteFault = 160;
inline constexpr int kReadFault = 161;
inline constexpr int kHardwareFailure = 162;
inline constexpr int kHeapOverflow = 203;
// An errno with no row of its own: a number the error table does not name.
inline constexpr int kUnlistedSystemError = 99;
inline constexpr int kUserBreakStatus = 255;

// Which kind of call failed; EIO reports differently for each.
enum class IoOp { kRead, kWrite, kOther };

[[noreturn]] void Raise(int code);

// The error number for an errno, by the table in run_error.cc. ENOENT is
// reported as 3 when `path` is given and a directory on its way is missing.
int ErrorCodeForErrno(int err, IoOp op, std::string_view path = {});

// Raises the error for the current errno.
[[noreturn]] void RaiseSystemError(IoOp op, std::string_view path = {});

}  // namespace doortally
