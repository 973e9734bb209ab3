// A claim on a folder, for runs that must never overlap there: an exclusive
// flock(2) on the folder itself, tried once and never waited for. The kernel
// drops it when the process ends, however it ends (kill -9 included), so no
// stale claim is ever left, and no file is made for it. Being a lock on the
// folder, not on a file in it, it neither meets the locks that runs take on
// those files (OFD locks or flock, whichever the platform has) nor goes when
// one of them is replaced by a new file.
#pragma once

#include <optional>
#include <string>

#include "files/file.h"

namespace doortally {

class FolderClaim {
 public:
  // Claims the folder that holds the file `path` names, links followed, or
  // `path`'s own folder while there is no such file. Nothing when another
  // process holds the claim.
  static std::optional<FolderClaim> TryClaimFolderOf(const std::string& path);

 private:
  explicit FolderClaim(File folder) : folder_(std::move(folder)) {}

  File folder_;  // open for as long as the claim lasts
};

}  // namespace doortally
