#include "files/in_place_file.h"

#include <optional>

#include "files/file_access.h"
#include "files/path_walk.h"
#include "files/process_account.h"
#include "files/run_error.h"
#include "files/run_warnings.h"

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
  FileAccess(info.permissions).ApplyTo(file, file.path());
}

// Keeps the name of a pending temporary file: a writer that may write the
// folder still has it to remove.
void ForgetLastBuild(const LockFile& held) {
  const LockFileState state = held.ReadState();
  held.WriteWords({});
  if (!state.pending_temporary.empty()) held.WritePendingTemporary(state.pending_temporary);
}

}  // namespace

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

}  // namespace doortally
