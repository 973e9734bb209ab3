// Replacing a file on Windows: the new contents go into a temporary file
// beside the target (made with CREATE_NEW, so never onto anything there),
// are flushed with FlushFileBuffers and renamed over the target by the
// handle, as POSIX renames, where Windows has that (10 and later, NTFS);
// elsewhere closed and moved with MoveFileExW, write-through. While another
// process holds the target open without delete sharing (a node showing the
// bulletin to a caller with a program of its own), or at all where there
// are no POSIX renames, that fails: it is tried again for the lock's wait,
// then the run ends with error 5. Windows has no unnamed files, so
// the temporary file is named from the start; owners and modes have no
// Windows meaning here (file_access_win32.cc).
#include <windows.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "files/atomic_file.h"
#include "files/break_flag.h"
#include "files/fault_seam.h"
#include "files/file.h"
#include "files/file_win32.h"
#include "files/run_error.h"
#include "files/system_error.h"
#include "files/temporary_names.h"

namespace doortally {
namespace {

// How often a move held up by another's open is tried again.
constexpr std::chrono::milliseconds kMoveRetry{50};
// FileRenameInfoEx (Windows 10), which mingw's headers declare only for
// builds that require Windows 10; asked for at run time, it is simply
// refused by older systems.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The errors of a move that another process's open of the target holds up.
bool HeldUp(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// The answers of a system or a file system without renames in POSIX
// fashion (before Windows 10, FAT drives, Wine).
bool PosixRenameMissing(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Renames the open `file` to `name` in its own folder, as POSIX renames: a
// target that others hold open with delete sharing (every open of this
// program, the list's own among them) is replaced all the same, its name
// going to the new file at once.
bool RenameOpenFile(const File& file, const std::string& name, bool replace) {
  constexpr DWORD kReplaceIfExists = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
  const std::wstring wide = WidePath(name);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + wide.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  // The flags share their place with the older ReplaceIfExists.
  const DWORD flags = FILE_RENAME_FLAG_POSIX_SEMANTICS | (replace ? kReplaceIfExists : 0);
  std::memcpy(buffer.data(), &flags, sizeof flags);
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, wide.data(), info->FileNameLength);
  return SetFileInformationByHandle(HandleOf(file), kFileRenameInfoEx, info,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

// Puts the temporary file `temp` (open, or closed and named `temp_path`) in
// place of `target`, replacing it when `replace`: by its handle where POSIX
// renames are had, else closed and moved by MoveFileExW. Tried again while
// another's open holds it up, for the lock's wait. False with the last
// error set when it failed; `temp` is closed either way.
bool PutInPlace(File& temp, const std::string& temp_path, const std::string& target, bool replace) {
  const DWORD move_flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (FaultDue()) return false;
    if (temp.is_open()) {
      if (RenameOpenFile(temp, BaseNameOf(target), replace)) {
        temp.Close();
        return true;
      }
      if (PosixRenameMissing(GetLastError())) {
        temp.Close();
        continue;
      }
    } else if (MoveFileExW(WidePath(temp_path).c_str(), WidePath(target).c_str(), move_flags)) {
      return true;
    }
    if (!HeldUp(GetLastError()) || std::chrono::steady_clock::now() - start >= LockTimeout()) {
      const DWORD error = GetLastError();
      if (temp.is_open()) temp = File();
      SetLastError(error);
      return false;
    }
    ThrowIfBreakRequested();
    std::this_thread::sleep_for(kMoveRetry);
  }
}

}  // namespace

bool RemoveTemporaryName(const std::string& path) {
  const std::optional<FileInfo> info = StatNameOrNothing(path);
  if (!info) return true;
  if (info->IsFolder()) return false;
  return DeleteFileW(WidePath(path).c_str()) != 0 || LastErrorIsAbsence();
}

AtomicFile::AtomicFile(ResolvedPath target, const LockFile& held, const File* model)
    : target_(std::move(target.path)), held_(held) {
  if (target.info) {
    if (!target.info->IsPlainFile()) {
      RaiseRefusal(kAccessDenied, FileOp::kReplace, target_, "not a plain file",
                   "only a plain file is replaced: name another");
    }
    if ((target.info->permissions & 0200) == 0) {
      RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, target_, "the file is read-only",
                   "clear its read-only attribute");
    }
  }
  if (model) {
    access_ = FileAccess::Of(model->path(), model->Stat().permissions);
  } else if (target.info) {
    access_ = FileAccess::Of(target_, target.info->permissions);
  }
  RemoveLeftoverTemporary(target_, held_.ReadState());
  OpenTemporary();
}

void AtomicFile::OpenTemporary() { NameTemporary(0); }

void AtomicFile::NameTemporary(Permissions) {
  const std::string dir = DirectoryOf(target_);
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    const std::string name = TemporaryName(target_, attempt);
    const std::string path = JoinPath(dir, name);
    held_.WritePendingTemporary(name);
    // A second try once a leftover of a killed writer is gone: we hold the
    // lock it held.
    for (int tries = 0; tries < 2; ++tries) {
      // DELETE, to be renamed by its handle.
      const HANDLE handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW,
                                       FILE_FLAG_OPEN_REPARSE_POINT);
      if (handle != INVALID_HANDLE_VALUE) {
        temp_path_ = path;
        temp_ = AdoptHandle(handle, temp_path_);
        return;
      }
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
        RaiseSystemError(WriteOp(), target_);
      }
      if (!RemoveTemporaryName(path)) break;
    }
  }
  RaiseRefusal(kAccessDenied, WriteOp(), target_,
               "every temporary name beside it is taken by something that may not be removed",
               "remove the ." + BaseNameOf(target_) + ".tmp files in its folder");
}

bool AtomicFile::LinkTemporary(const std::string&) const { return false; }

void AtomicFile::GiveOwner() const {}

AtomicFile::~AtomicFile() {
  if (committed_ || temp_path_.empty()) return;
  if (temp_.is_open()) temp_ = File();  // a file open is not removed on Windows
  DeleteFileW(WidePath(temp_path_).c_str());
}

void AtomicFile::Finish() {
  temp_.Sync();
  if (access_) access_->ApplyTo(temp_, target_);
}

void AtomicFile::Commit() {
  committed_info_ = temp_.Stat();
  Finish();
  if (!PutInPlace(temp_, temp_path_, target_, true)) {
    if (HeldUp(GetLastError())) {
      RaiseRefusal(
          kAccessDenied, FileOp::kReplace, target_,
          "another program held it open for " + std::to_string(LockTimeout().count() / 1000) + " s",
          "let the program that shows or reads it end, or have it open the file with "
          "delete sharing");
    }
    RaiseSystemError(FileOp::kReplace, target_);
  }
  committed_ = true;
}

bool AtomicFile::CommitIfAbsent() {
  Finish();
  if (PutInPlace(temp_, temp_path_, target_, false)) {
    committed_ = true;
    return true;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS) return false;
  RaiseSystemError(FileOp::kCreate, target_);
}

}  // namespace doortally
