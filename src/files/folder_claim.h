// A claim on a folder, for runs that must never overlap there: tried once,
// never waited for, and dropped by the kernel when the process ends, however
// it ends (kill -9 included), so no stale claim is ever left. It meets none
// of the locks that runs take on the files in the folder (OFD locks or flock,
// whichever the platform has), and it does not go when a file of the folder
// is replaced by a new one.
//
// Where the system has open-file-description locks, the claim is a read
// lock on the folder, and no file is made: a folder cannot be opened for
// writing, so a claim is a read lock that finds no other one. Two claims tried
// at the same instant may each find the other and both fail; two never both
// hold. Elsewhere it is an flock on a hidden lock file in the folder, which
// stays there: a record lock would go with any close of the folder in this
// process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/file.h"

namespace doortally {

class FolderClaim {
 public:
  // Claims the folder that holds the file `path` names, links followed, or
  // `path`'s own folder while there is no such file. Nothing when another
  // process holds the claim.
  static std::optional<FolderClaim> TryClaimFolderOf(const std::string& path);

 private:
  explicit FolderClaim(File held) : held_(std::move(held)) {}

  File held_;  // open for as long as the claim lasts
};

// The lock file of a claim where the system has no OFD locks.
inline constexpr std::string_view kFolderClaimFile = ".doortally.lock";
// True when claims are made with that file (no OFD locks here, or the build
// forces the flock branch).
bool FolderClaimsUseAFile();

}  // namespace doortally
