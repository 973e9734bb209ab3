#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "files/break_flag.h"
#include "files/fault_seam.h"
#include "files/run_error.h"

namespace doortally {
namespace {

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Opens with the flags and mode given, retrying after a signal.
int OpenRetrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  while ((fd = FaultDue() ? -1 : open(path.c_str(), flags | O_CLOEXEC, mode)) < 0 &&
         errno == EINTR) {
    ThrowIfBreakRequested();
  }
  return fd;
}

// A hidden name beside `target`, so the rename never crosses a file system.
std::string TemporaryPath(const std::string& target, std::string_view suffix) {
  std::string name = ".";
  name.append(BaseNameOf(target)).append(suffix);
  return JoinPath(DirectoryOf(target), name);
}

}  // namespace

AtomicFile::AtomicFile(const std::string& target, Writers writers)
    : AtomicFile(FollowLinks(target), writers) {}

AtomicFile::AtomicFile(ResolvedPath target, Writers writers)
    : target_(std::move(target.path)), writers_(writers) {
  if (target.info) {
    if (!S_ISREG(target.info->st_mode)) Raise(kAccessDenied);
    if (access(target_.c_str(), W_OK) != 0) RaiseSystemError(IoOp::kOther, target_);
    access_ = FileAccess::Of(target_, target.info->st_mode);
    owner_ = Owner{target.info->st_uid, target.info->st_gid};
  } else if (geteuid() == 0) {
    // Root making a board's file makes it the board's, not root's.
    if (const std::optional<struct stat> folder = StatPath(DirectoryOf(target_))) {
      owner_ = Owner{folder->st_uid, folder->st_gid};
    }
  }
  fixed_temp_path_ = TemporaryPath(target_, ".tmp");
  OpenTemporary();
}

void AtomicFile::OpenTemporary() {
  // An existing target's mode is set at the end; a new one takes the
  // umask's from the open.
  const mode_t open_mode = access_ ? 0600 : 0666;
#if defined(O_TMPFILE)
  const int unnamed = OpenRetrying(DirectoryOf(target_), O_TMPFILE | O_RDWR, open_mode);
  if (unnamed >= 0) {
    unnamed_ = true;
    temp_ = File(unnamed, target_);
    return;
  }
  // Not supported by this kernel or file system: a named file serves.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    RaiseSystemError(IoOp::kOther, target_);
  }
#endif
  if (writers_ == Writers::kOneAtATime) {
    int fd = OpenRetrying(fixed_temp_path_, O_RDWR | O_CREAT | O_EXCL, open_mode);
    // Left by a writer that was killed: we hold the lock it held.
    if (fd < 0 && errno == EEXIST && unlink(fixed_temp_path_.c_str()) == 0) {
      fd = OpenRetrying(fixed_temp_path_, O_RDWR | O_CREAT | O_EXCL, open_mode);
    }
    if (fd < 0) RaiseSystemError(IoOp::kOther, target_);
    temp_path_ = fixed_temp_path_;
    temp_ = File(fd, temp_path_);
    return;
  }
  const std::string name_pattern = TemporaryPath(target_, ".XXXXXX");
  std::string pattern;
  int fd;
  do {
    pattern = name_pattern;  // a failed try may leave its guess in the X's
    fd = FaultDue() ? -1 : mkostemp(pattern.data(), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseSystemError(IoOp::kOther, target_);
  if (!access_) access_.emplace(NewFileMode());  // mkostemp makes it 0600
  temp_path_ = pattern;
  temp_ = File(fd, temp_path_);
}

AtomicFile::~AtomicFile() {
  if (!committed_ && !temp_path_.empty()) unlink(temp_path_.c_str());
}

void AtomicFile::GiveOwner() const {
  if (!owner_) return;
  if (!FaultDue() && fchown(temp_.fd(), owner_->uid, owner_->gid) == 0) return;
  if (errno != EPERM) RaiseSystemError(IoOp::kOther, target_);
  // Only root gives a file away; a member of the target's group may still
  // give it that group, so the others of the group keep their access.
  if (!FaultDue() && fchown(temp_.fd(), static_cast<uid_t>(-1), owner_->gid) == 0) return;
  if (errno != EPERM) RaiseSystemError(IoOp::kOther, target_);
}

void AtomicFile::Finish() {
  temp_.Sync();
  // Owner first: a change of owner may clear mode bits, which then come back.
  GiveOwner();
  if (access_) access_->ApplyTo(temp_.fd(), target_);
  if (!unnamed_) temp_.Close();
}

bool AtomicFile::LinkTemporary(const std::string& path) const {
  char proc_path[32];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", temp_.fd());
  int linked =
      FaultDue() ? -1 : linkat(AT_FDCWD, proc_path, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
#if defined(AT_EMPTY_PATH)
  // Without /proc mounted, the descriptor itself; that takes privilege.
  if (linked != 0 && errno == ENOENT) {
    linked = linkat(temp_.fd(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
  }
#endif
  if (linked == 0) return true;
  if (errno == EEXIST) return false;
  RaiseSystemError(IoOp::kOther, path);
}

void AtomicFile::Commit() {
  Finish();
  if (unnamed_) {
    // A name left by a writer killed between its link and its rename: we
    // hold the lock it held, so it is gone for good.
    if (!LinkTemporary(fixed_temp_path_)) {
      if (FaultDue() || unlink(fixed_temp_path_.c_str()) != 0) {
        RaiseSystemError(IoOp::kOther, fixed_temp_path_);
      }
      if (!LinkTemporary(fixed_temp_path_)) Raise(kAccessDenied);
    }
    temp_path_ = fixed_temp_path_;
    temp_.Close();
  }
  if (FaultDue() || rename(temp_path_.c_str(), target_.c_str()) != 0)
    RaiseSystemError(IoOp::kOther, target_);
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
  if (FaultDue() || link(temp_path_.c_str(), target_.c_str()) != 0) {
    if (errno == EEXIST) return false;
    RaiseSystemError(IoOp::kOther, target_);
  }
  return true;  // the destructor removes the temporary name
}

}  // namespace doortally
