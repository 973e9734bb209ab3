// The new contents of a file that its writers rewrite whole, one at a time:
// moved into place atomically (atomic_file.h) or, where this account may
// write the file but not its folder, written over it (in_place_file.h).
#pragma once

#include <optional>

#include "files/atomic_file.h"
#include "files/file.h"
#include "files/file_info.h"
#include "files/in_place_file.h"
#include "files/lock_file.h"

namespace doortally {

class FileRewrite {
 public:
  // As AtomicFile's or InPlaceFile's, whichever serves `target`.
  FileRewrite(const ResolvedPath& target, const LockFile& held);

  const File& file() const { return atomic_ ? atomic_->file() : in_place_->file(); }
  void Commit();
  const FileInfo& committed() const;

 private:
  std::optional<AtomicFile> atomic_;
  std::optional<InPlaceFile> in_place_;
};

}  // namespace doortally
