#include "files/folder_claim.h"

#include "files/file.h"

namespace doortally {

std::optional<FolderClaim> FolderClaim::TryClaimFolderOf(const std::string& path) {
  LockFile held = LockFile::Beside(FollowLinks(path), kClaimSuffix);
  if (!held.TryLock(LockMode::kExclusive)) return std::nullopt;  // closing drops what it took
  return FolderClaim(std::move(held));
}

}  // namespace doortally
