#include "files/in_place_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "files/file_access.h"
#include "files/path_walk.h"
#include "files/run_error.h"
#include "files/run_warnings.h"
#include "files/system_call.h"

namespace doortally {
namespace {

constexpr mode_t kRunBits = S_ISUID | S_ISGID | S_ISVTX | S_IXUSR | S_IXGRP | S_IXOTH;

void ClearRunBits(const File& file, const struct stat& info) {
  if ((info.st_mode & kRunBits) == 0) return;
  // Root or a node taking bits off a file that another account owns would
  // change what that owner set; refused instead.
  if (info.st_uid != geteuid()) Raise(kAccessDenied);
  if (SystemCall([&] { return fchmod(file.fd(), info.st_mode & kMostFileMode); }) != 0) {
    RaiseSystemError(IoOp::kOther, file.path());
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
  if (!target.info || !S_ISREG(target.info->st_mode)) return false;
  if (access(DirectoryOf(target.path).c_str(), W_OK) == 0) return false;
  if (errno != EACCES && errno != EPERM) return false;
  return access(target.path.c_str(), W_OK) == 0;
}

InPlaceFile::InPlaceFile(const ResolvedPath& target, const LockFile& held) : path_(target.path) {
  std::optional<File> opened = OpenPlainFile(path_, O_WRONLY | O_NOCTTY);
  if (!opened) Raise(kAccessDenied);
  file_ = std::move(*opened);
  const struct stat info = file_.Stat();
  if (!target.info || !SameFile(info, *target.info) || info.st_nlink != 1) Raise(kAccessDenied);
  ClearRunBits(file_, info);
  ForgetLastBuild(held);
  NoteRunWarning(path_ + " rewritten in place, as this account may not write its folder " +
                 DirectoryOf(path_) +
                 ": readers may see it half written; let the board's accounts write the folder "
                 "to have it replaced whole");
}

void InPlaceFile::Commit() {
  const off_t end = SystemCall([&] { return lseek(file_.fd(), 0, SEEK_CUR); });
  if (end < 0) RaiseSystemError(IoOp::kOther, path_);
  if (SystemCall([&] { return ftruncate(file_.fd(), end); }) != 0) {
    RaiseSystemError(IoOp::kWrite, path_);
  }
  file_.Sync();
  committed_info_ = file_.Stat();
  file_.Close();
}

}  // namespace doortally
