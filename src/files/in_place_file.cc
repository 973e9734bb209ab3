#include "files/in_place_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "files/file_access.h"
#include "files/path_walk.h"
#include "files/process_account.h"
#include "files/run_error.h"
#include "files/run_warnings.h"
#include "files/system_call.h"
#include "files/system_error.h"

namespace doortally {
namespace {

constexpr Permissions kRunBits = kSetUserId | kSetGroupId | kSticky | kAnyExecute;

void ClearRunBits(const File& file, const FileInfo& info) {
  if ((info.permissions & kRunBits) == 0) return;
  // Root or a node taking bits off a file that another account owns would
  // change what that owner set; refused instead.
  if (info.owner != EffectiveAccount()) {
    RaiseRefusal(kAccessDenied, FileOp::kSetAccess, file.path(),
                 "it has run bits, and it is another account's",
                 "take the execute, set-ID and sticky bits off it, as its owner");
  }
  if (SystemCall([&] {
        return fchmod(file.fd(), static_cast<mode_t>(info.permissions & kMostFileMode));
      }) != 0) {
    RaiseSystemError(FileOp::kSetAccess, file.path());
  }
}

// Keeps the name of a pending temporary file: a writer that may write the
// folder still has it to remove.
void ForgetLastBuild(const LockFile& held) {
  const LockFileState state = held.ReadState();
  held.WriteWords({});
  if (!state.pending_temporary.empty()) held.WritePendingTemporary(state.pending_temporary);
}

}  // namespace

bool InPlaceFile::OnlyWayFor(const ResolvedPath& target) {
  if (!target.info || !target.info->IsPlainFile()) return false;
  if (access(DirectoryOf(target.path).c_str(), W_OK) == 0) return false;
  if (errno != EACCES && errno != EPERM) return false;
  return access(target.path.c_str(), W_OK) == 0;
}

InPlaceFile::InPlaceFile(const ResolvedPath& target, const LockFile& held) : path_(target.path) {
  std::optional<File> opened = OpenPlainFile(path_, Access::kWrite);
  if (!opened) {
    RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path_, "not a plain file",
                 "only a plain file is rewritten: name another");
  }
  file_ = std::move(*opened);
  const FileInfo info = file_.Stat();
  if (!target.info || !SameFile(info, *target.info) || info.links != 1) {
    RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path_,
                 "it has another name too, or changed while it was opened",
                 "let the board's accounts write its folder, so that it is replaced whole");
  }
  ClearRunBits(file_, info);
  ForgetLastBuild(held);
  NoteRunWarning(path_ + " rewritten in place, as this account may not write its folder " +
                 DirectoryOf(path_) +
                 ": readers may see it half written; let the board's accounts write the folder "
                 "to have it replaced whole");
}

void InPlaceFile::Commit() {
  const off_t end = SystemCall([&] { return lseek(file_.fd(), 0, SEEK_CUR); });
  if (end < 0) RaiseSystemError(FileOp::kWrite, path_);
  if (SystemCall([&] { return ftruncate(file_.fd(), end); }) != 0) {
    RaiseSystemError(FileOp::kWrite, path_);
  }
  file_.Sync();
  committed_info_ = file_.Stat();
  file_.Close();
}

}  // namespace doortally
