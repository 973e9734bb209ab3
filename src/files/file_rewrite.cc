/*
 * Chooses between replacing and overwriting the target once, at construction, and forwards later
 * calls to that choice.
 */
#include "files/file_rewrite.h"

namespace doortally {

FileRewrite::FileRewrite(const ResolvedPath& target, const LockFile& held) {
  if (InPlaceFile::OnlyWayFor(target)) {
    in_place_.emplace(target, held);
  } else {
    atomic_.emplace(target, held);
  }
}

void FileRewrite::Commit() {
  // The constructor fills exactly one optional, so an empty atomic_ means in_place_ is set.
  if (atomic_) {
    atomic_->Commit();
  } else {
    in_place_->Commit();
  }
}

const FileInfo& FileRewrite::committed() const {
  return atomic_ ? atomic_->committed() : in_place_->committed();
}

}  // namespace doortally
