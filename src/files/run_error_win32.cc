// The error table for Windows' error codes. They are the DOS ones: 2 to 6
// go through as they are, the critical errors 19 to 31 (write-protected to
// general failure) become the run-time errors 150 to 162 as DOS programs
// had them, and a sharing or lock violation, which DOS reported as access
// denied, is 5.
#include <windows.h>

#include <string>

#include "files/file.h"
#include "files/file_win32.h"
#include "files/system_error.h"

namespace doortally {
namespace {

IoOp IoOpOf(FileOp op) {
  if (op == FileOp::kRead) return IoOp::kRead;
  if (op == FileOp::kWrite) return IoOp::kWrite;
  return IoOp::kOther;
}

int ErrorCodeForWindowsError(DWORD error, IoOp op) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
      return static_cast<int>(error);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kAccessDenied;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return kPathNotFound;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return kDiskFull;
    case ERROR_IO_DEVICE:
      return op == IoOp::kRead ? kReadFault : op == IoOp::kWrite ? kWriteFault : kHardwareFailure;
    default:
      if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
        return static_cast<int>(error) + (kWriteProtected - ERROR_WRITE_PROTECT);
      }
      return kUnlistedSystemError;
  }
}

// The system's own words for `error`, in English where it has them.
std::string MessageOf(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
      nullptr);
  std::string message = size > 0 ? Utf8Of(std::wstring_view(text, size)) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "Windows error " + std::to_string(error) : message;
}

std::string FixFor(FileOp op, DWORD error, const std::string& path) {
  const std::string name = BaseNameOf(path);
  const std::string folder = DirectoryOf(path);
  switch (error) {
    case ERROR_ACCESS_DENIED:
      if (op == FileOp::kCreate || op == FileOp::kReplace) {
        return "the folder " + folder + " must let this account make files for " + name;
      }
      return name + " must be readable and writable by this account, and not read-only";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "another program holds " + name + " open: let it end";
    case ERROR_PATH_NOT_FOUND:
      return "the folder " + folder + " does not exist";
    case ERROR_FILE_NOT_FOUND:
      if (op != FileOp::kOpen && op != FileOp::kOpenToWrite) return {};
      if (folder == ".") {
        return name +
               " must be in the folder the run was in: run doortally in the board's "
               "folder that holds it, or put it there";
      }
      return name + " must be in the folder " + folder;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return "free space on the drive of " + name;
    default:
      return {};
  }
}

}  // namespace

RunError SystemError(FileOp op, const std::string& path) {
  DWORD error = GetLastError();
  // A file absent from a folder that is missing too is a path not found.
  if (error == ERROR_FILE_NOT_FOUND && DirectoryOf(path) != "." &&
      GetFileAttributesW(WidePath(DirectoryOf(path)).c_str()) == INVALID_FILE_ATTRIBUTES) {
    error = ERROR_PATH_NOT_FOUND;
  }
  return RunError{ErrorCodeForWindowsError(error, IoOpOf(op)),
                  DetailOf(op, path, MessageOf(error), FixFor(op, error, path))};
}

void RaiseSystemError(FileOp op, const std::string& path) { throw SystemError(op, path); }

void RaiseNotFound(FileOp op, const std::string& path) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  RaiseSystemError(op, path);
}

}  // namespace doortally
