// The opens of a lock file on Windows: never through a reparse point, and a
// new one made only where none is (CREATE_NEW), so two runs that make it at
// once share the one that won. Who may open it is its folder's ACL, which a
// new file inherits: there are no bits or owners to give it here.
#include <windows.h>

#include "files/file_win32.h"
#include "files/lock_file_open.h"
#include "files/run_error.h"
#include "files/system_error.h"

namespace doortally {

std::optional<File> OpenLockFile(const std::string& path, Access access) {
  const CreateMode mode = CreateModeFor(access);
  const HANDLE handle = OpenHandle(path, mode.rights, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    if (LastErrorIsAbsence()) return std::nullopt;
    RaiseSystemError(OpenOpFor(access), path);
  }
  File file = AdoptHandle(handle, path);
  if (file.Stat().IsLink()) {  // a link: never ours
    RaiseRefusal(kAccessDenied, OpenOpFor(access), path, "a symbolic link where the lock file goes",
                 "remove the link");
  }
  return file;
}

std::optional<File> CreateLockFile(const std::string& path, const LockFileAccess&) {
  const HANDLE handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) {
      return std::nullopt;
    }
    RaiseSystemError(FileOp::kCreate, path);
  }
  return AdoptHandle(handle, path);
}

}  // namespace doortally
