#include "files/writer_turn.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/run_error.h"

namespace doortally {

WriterTurn::WriterTurn(const ResolvedPath& target)
    : target_(target.path), lock_(LockFile::Beside(target, kLockSuffix)) {}

void WriterTurn::NoteTarget() {
  struct stat info;
  if (lstat(target_.c_str(), &info) == 0) {
    info_ = info;
  } else if (errno == ENOENT) {
    info_.reset();
  } else {
    RaiseSystemError(FileOp::kLookUp, target_);
  }
}

bool WriterTurn::TryTake() {
  if (!lock_.TryLock(LockMode::kExclusive)) return false;
  NoteTarget();
  return true;
}

void WriterTurn::Take() {
  lock_.Lock(LockMode::kExclusive);
  NoteTarget();
}

bool WriterTurn::AlreadyBuiltFrom(const SourceVersion& version) const {
  const std::array<std::uint64_t, 5> words = lock_.ReadState().words;
  const bool same_source = words[0] == version.device && words[1] == version.inode;
  const bool as_new = same_source && words[2] >= version.count;
  return as_new && info_ && info_->st_dev == words[3] && info_->st_ino == words[4];
}

void WriterTurn::RecordBuild(const SourceVersion& version, const struct stat& built) const {
  lock_.WriteWords({version.device, version.inode, version.count,
                    static_cast<std::uint64_t>(built.st_dev),
                    static_cast<std::uint64_t>(built.st_ino)});
}

}  // namespace doortally
