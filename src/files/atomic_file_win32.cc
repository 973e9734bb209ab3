// Replacing a file on Windows: the new contents go into a temporary file
// beside the target (made with CREATE_NEW, so never onto anything there),
// are flushed with FlushFileBuffers and moved over the target with
// MoveFileExW, write-through. While another process holds the target open
// without delete sharing (a node showing the bulletin to a caller with a
// program of its own), the move fails: it is tried again for the lock's
// wait, then the run ends with error 5. Windows has no unnamed files, so
// the temporary file is named from the start; owners and modes have no
// Windows meaning here (file_access_win32.cc).
#include <windows.h>

#include <chrono>
#include <random>
#include <thread>

#include "files/atomic_file.h"
#include "files/break_flag.h"
#include "files/fault_seam.h"
#include "files/file.h"
#include "files/file_win32.h"
#include "files/run_error.h"
#include "files/system_error.h"

namespace doortally {
namespace {

constexpr int kTemporaryNames = 64;
// How often a move held up by another's open is tried again.
constexpr std::chrono::milliseconds kMoveRetry{50};

std::string TemporaryName(const std::string& target, int attempt) {
  std::string name = FixedTemporaryName(target);
  if (attempt == 0) return name;
  static std::mt19937_64 random(std::random_device{}());
  return name + "." + std::to_string(random() % 1'000'000'000'000ULL);
}

// Removes what holds the temporary name `path`, unless it is a folder. True
// when the name is free now.
bool RemoveTemporaryName(const std::string& path) {
  const std::optional<FileInfo> info = StatNameOrNothing(path);
  if (!info) return true;
  if (info->IsFolder()) return false;
  return DeleteFileW(WidePath(path).c_str()) != 0 || LastErrorIsAbsence();
}

// The errors of a move that another process's open of the target holds up.
bool HeldUp(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// Moves `from` onto `to`, replacing it when `replace`; tried again while
// another's open holds it up. False with the last error set when it failed.
bool MoveOnto(const std::string& from, const std::string& to, bool replace) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (FaultDue()) return false;
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), flags)) return true;
    if (!HeldUp(GetLastError())) return false;
    if (std::chrono::steady_clock::now() - start >= LockTimeout()) return false;
    ThrowIfBreakRequested();
    std::this_thread::sleep_for(kMoveRetry);
  }
}

}  // namespace

void RemoveLeftoverTemporary(const std::string& target, const LockFileState& state) {
  if (state.pending_temporary.empty()) return;
  if (IsTemporaryNameOf(state.pending_temporary, target)) {
    RemoveTemporaryName(JoinPath(DirectoryOf(target), state.pending_temporary));
  }
}

AtomicFile::AtomicFile(const std::string& target, const LockFile& held)
    : AtomicFile(FollowLinks(target), held) {}

AtomicFile::AtomicFile(ResolvedPath target, const LockFile& held)
    : AtomicFile(std::move(target), held, nullptr) {}

AtomicFile::AtomicFile(ResolvedPath target, const LockFile& held, const File& model)
    : AtomicFile(std::move(target), held, &model) {}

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
      const HANDLE handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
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
  temp_.Close();
}

void AtomicFile::Commit() {
  committed_info_ = temp_.Stat();
  Finish();
  if (!MoveOnto(temp_path_, target_, true)) {
    if (HeldUp(GetLastError())) {
      RaiseRefusal(kAccessDenied, FileOp::kReplace, target_,
                   "another program held it open for " +
                       std::to_string(LockTimeout().count() / 1000) + " s",
                   "let the program that shows or reads it end, or have it open the file with "
                   "delete sharing");
    }
    RaiseSystemError(FileOp::kReplace, target_);
  }
  committed_ = true;
}

bool AtomicFile::CommitIfAbsent() {
  Finish();
  if (MoveOnto(temp_path_, target_, false)) {
    committed_ = true;
    return true;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS) return false;
  RaiseSystemError(FileOp::kCreate, target_);
}

}  // namespace doortally
