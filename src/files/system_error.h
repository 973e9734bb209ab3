// A failed system call as the run-time error, for the file layer's own
// files: the system's error number (errno here) goes to the code of the error
// table, and to the reason and the fix that the error's detail carries. No
// code above the layer sees the system's number.
#pragma once

#include <string>
#include <string_view>

#include "files/file.h"
#include "files/run_error.h"

namespace doortally {

// Which kind of call failed; EIO reports differently for each.
enum class IoOp { kRead, kWrite, kOther };

// The error number for an errno, by the table in run_error_posix.cc. ENOENT
// is reported as 3 when `path` is given and a directory on its way is missing.
int ErrorCodeForErrno(int err, IoOp op, std::string_view path = {});

// The error for the current errno, from `op` on `path`, and the same raised.
RunError SystemError(FileOp op, const std::string& path);
[[noreturn]] void RaiseSystemError(FileOp op, const std::string& path);
// Raises the error of `op` on `path` for a file that is not there.
[[noreturn]] void RaiseNotFound(FileOp op, const std::string& path);

// What an open for `access` is, for its error.
inline FileOp OpenOpFor(Access access) {
  return access == Access::kRead ? FileOp::kOpen : FileOp::kOpenToWrite;
}

// What failed and why, with the run's folder and account.
ErrorDetail DetailOf(FileOp op, const std::string& path, std::string reason, std::string fix);

}  // namespace doortally
