#include "files/run_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace doortally {
namespace {

struct ErrnoRow {
  int err;
  int code;
};

// EIO and ENOENT depend on the call and the path, so they are decided in code.
constexpr ErrnoRow kErrnoTable[] = {
    {ENOTDIR, kPathNotFound},
    {ENAMETOOLONG, kPathNotFound},
    {ELOOP, kPathNotFound},
    {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},
    {EISDIR, kAccessDenied},
    {ETXTBSY, kAccessDenied},
    {EBADF, kInvalidHandle},
    {EROFS, kWriteProtected},
    {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},
    {EFBIG, kDiskFull},
    {ENXIO, kDriveNotReady},
    {ENODEV, kDriveNotReady},
};

// True when the directory that would hold `path` is missing.
bool ParentMissing(std::string_view path) {
  const std::string text(path);
  const std::size_t slash = text.find_last_of('/');
  if (slash == std::string::npos) return false;  // the current directory exists
  const std::string parent = slash == 0 ? "/" : text.substr(0, slash);
  struct stat info;
  return stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

}  // namespace

void Raise(int code) { throw RunError{code}; }

int ErrorCodeForErrno(int err, IoOp op, std::string_view path) {
  if (err == ENOENT) return ParentMissing(path) ? kPathNotFound : kFileNotFound;
  if (err == EIO) {
    switch (op) {
      case IoOp::kRead:
        return kReadFault;
      case IoOp::kWrite:
        return kWriteFault;
      case IoOp::kOther:
        return kHardwareFailure;
    }
  }
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.err == err) return row.code;
  }
  return kUnlistedSystemError;
}

void RaiseSystemError(IoOp op, std::string_view path) {
  Raise(ErrorCodeForErrno(errno, op, path));
}

}  // namespace doortally
