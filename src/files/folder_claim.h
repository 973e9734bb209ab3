// A claim on a file, for runs that must never overlap on it: tried once,
// never waited for, and dropped by the kernel when the process ends, however
// it ends (kill -9 included), so no stale claim is ever left. It is a lock on
// a lock file of its own beside the file (lock_file.h), which only the
// file's writers may open, so an account that may only read the file or its
// folder cannot take it; it meets none of the locks that runs take on the
// file's other lock file, and it does not go when the file is replaced.
#pragma once

#include <optional>
#include <string>

#include "files/lock_file.h"

namespace doortally {

class FolderClaim {
 public:
  // Claims the file `path` names, where it lives (links followed), or the
  // name itself while there is no such file. Nothing when another process
  // holds the claim.
  static std::optional<FolderClaim> TryClaimFolderOf(const std::string& path);

 private:
  explicit FolderClaim(LockFile held) : held_(std::move(held)) {}

  LockFile held_;  // open for as long as the claim lasts
};

}  // namespace doortally
