#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "files/atomic_file.h"
#include "files/file.h"
#include "files/file_posix.h"
#include "files/process_account.h"
#include "files/run_error.h"
#include "files/system_call.h"
#include "files/system_error.h"
#include "files/temporary_names.h"

namespace doortally {

// A link or a FIFO is removed, never followed or opened.
bool RemoveTemporaryName(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (S_ISDIR(info.st_mode)) return false;
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

AtomicFile::AtomicFile(ResolvedPath target, const LockFile& held, const File* model)
    : target_(std::move(target.path)), held_(held) {
  if (target.info) {
    if (!target.info->IsPlainFile()) {
      RaiseRefusal(kAccessDenied, FileOp::kReplace, target_, "not a plain file",
                   "only a plain file is replaced: name another");
    }
    if (access(target_.c_str(), W_OK) != 0) RaiseSystemError(FileOp::kOpenToWrite, target_);
  }
  if (model) {
    const FileInfo info = model->Stat();
    access_ = FileAccess::Of(model->path(), info.permissions);
    owner_ = Owner{info.owner, info.group};
  } else if (target.info) {
    access_ = FileAccess::Of(target_, target.info->permissions);
    owner_ = Owner{target.info->owner, target.info->group};
  } else if (EffectiveAccount() == 0) {
    // Root making a board's file makes it the board's, not root's.
    if (const std::optional<FileInfo> folder = StatPath(DirectoryOf(target_))) {
      owner_ = Owner{folder->owner, folder->group};
    }
  }
  RemoveLeftoverTemporary(target_, held_.ReadState());
  OpenTemporary();
}

void AtomicFile::OpenTemporary() {
  // An existing target's mode is set at the end; a new one takes the
  // umask's from the open.
  const Permissions open_mode = access_ ? 0600 : 0666;
#if defined(O_TMPFILE)
  const int unnamed = OpenRetrying(DirectoryOf(target_), O_TMPFILE | O_RDWR, open_mode);
  if (unnamed >= 0) {
    unnamed_ = true;
    temp_ = AdoptDescriptor(unnamed, target_);
    return;
  }
  // Not supported by this kernel or file system: a named file serves.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    RaiseSystemError(WriteOp(), target_);
  }
#endif
  NameTemporary(open_mode);
}

void AtomicFile::NameTemporary(Permissions open_mode) {
  const std::string dir = DirectoryOf(target_);
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    const std::string name = TemporaryName(target_, attempt);
    const std::string path = JoinPath(dir, name);
    held_.WritePendingTemporary(name);
    // A second try once a leftover of a killed writer is gone: we hold the
    // lock it held.
    for (int tries = 0; tries < 2; ++tries) {
      if (unnamed_) {
        if (LinkTemporary(path)) {
          temp_path_ = path;
          return;
        }
      } else {
        const int fd =
            OpenRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, open_mode);
        if (fd >= 0) {
          temp_path_ = path;
          temp_ = AdoptDescriptor(fd, temp_path_);
          return;
        }
        if (errno != EEXIST) RaiseSystemError(WriteOp(), target_);
      }
      if (!RemoveTemporaryName(path)) break;
    }
  }
  RaiseRefusal(kAccessDenied, WriteOp(), target_,
               "every temporary name beside it is taken by something that may not be removed",
               "remove the ." + BaseNameOf(target_) + ".tmp files in its folder");
}

AtomicFile::~AtomicFile() {
  if (!committed_ && !temp_path_.empty()) unlink(temp_path_.c_str());
}

void AtomicFile::GiveOwner() const {
  if (!owner_) return;
  if (SystemCall([&] { return fchown(DescriptorOf(temp_), owner_->uid, owner_->gid); }) == 0)
    return;
  if (errno != EPERM) RaiseSystemError(FileOp::kSetAccess, target_);
  // Only root gives a file away; a member of the target's group may still
  // give it that group, so the others of the group keep their access.
  if (SystemCall(
          [&] { return fchown(DescriptorOf(temp_), static_cast<uid_t>(-1), owner_->gid); }) == 0) {
    return;
  }
  if (errno != EPERM) RaiseSystemError(FileOp::kSetAccess, target_);
}

void AtomicFile::Finish() {
  temp_.Sync();
  // Owner first: a change of owner may clear mode bits, which then come back.
  GiveOwner();
  if (access_) access_->ApplyTo(temp_, target_);
  if (!unnamed_) temp_.Close();
}

bool AtomicFile::LinkTemporary(const std::string& path) const {
  char proc_path[32];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", DescriptorOf(temp_));
  int linked = SystemCall(
      [&] { return linkat(AT_FDCWD, proc_path, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW); });
#if defined(AT_EMPTY_PATH)
  // Without /proc mounted, the descriptor itself; that takes privilege.
  if (linked != 0 && errno == ENOENT) {
    linked = linkat(DescriptorOf(temp_), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
  }
#endif
  if (linked == 0) return true;
  if (errno == EEXIST) return false;
  RaiseSystemError(WriteOp(), target_);
}

void AtomicFile::Commit() {
  committed_info_ = temp_.Stat();
  Finish();
  if (unnamed_) {
    NameTemporary(0);
    temp_.Close();
  }
  if (SystemCall([&] { return rename(temp_path_.c_str(), target_.c_str()); }) != 0) {
    RaiseSystemError(FileOp::kReplace, target_);
  }
  // The name stays noted: the next writer finds nothing under it, or the
  // caller's next WriteWords forgets it.
  committed_ = true;
}

bool AtomicFile::CommitIfAbsent() {
  Finish();
  if (unnamed_) {
    // Linked straight to the target: link() never replaces a file, so one
    // that appeared meanwhile stays, and no temporary name is ever seen.
    if (!LinkTemporary(target_)) return false;
    committed_ = true;
    temp_.Close();
    return true;
  }
  if (SystemCall([&] { return link(temp_path_.c_str(), target_.c_str()); }) != 0) {
    if (errno == EEXIST) return false;
    RaiseSystemError(FileOp::kCreate, target_);
  }
  return true;  // the destructor removes the temporary name
}

}  // namespace doortally
