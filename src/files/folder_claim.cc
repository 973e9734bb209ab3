#include "files/folder_claim.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "files/fault_seam.h"
#include "files/run_error.h"

#if defined(F_OFD_SETLK) && !defined(DOORTALLY_FORCE_FLOCK)
#define DOORTALLY_CLAIM_BY_OFD_LOCK 1
#endif

namespace doortally {
namespace {

#if defined(DOORTALLY_CLAIM_BY_OFD_LOCK)
// The first byte of the folder, as a record lock sees it.
struct flock FirstByte(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_len = 1;
  return lock;
}

bool Claim(const File& folder) {
  struct flock mine = FirstByte(F_RDLCK);
  if (FaultDue() || fcntl(folder.fd(), F_OFD_SETLK, &mine) != 0) RaiseSystemError(IoOp::kOther);
  // Our own lock never counts against us, so any lock found is another's.
  struct flock other = FirstByte(F_WRLCK);
  if (FaultDue() || fcntl(folder.fd(), F_OFD_GETLK, &other) != 0) RaiseSystemError(IoOp::kOther);
  return other.l_type == F_UNLCK;
}

File ClaimTarget(const std::string& folder) { return File::Open(folder, O_RDONLY | O_DIRECTORY); }
#else
bool Claim(const File& lock_file) {
  int locked;
  do {
    locked = FaultDue() ? -1 : flock(lock_file.fd(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return true;
  if (errno != EWOULDBLOCK) RaiseSystemError(IoOp::kOther);
  return false;
}

File ClaimTarget(const std::string& folder) {
  // Read only: flock needs no more, and any user who may edit can open it.
  return File::Open(JoinPath(folder, kFolderClaimFile), O_RDONLY | O_CREAT);
}
#endif

}  // namespace

std::optional<FolderClaim> FolderClaim::TryClaimFolderOf(const std::string& path) {
  // Where the file lives: a link to a list in another folder names that folder.
  File held = ClaimTarget(DirectoryOf(FollowLinks(path).path));
  if (!Claim(held)) return std::nullopt;  // closing `held` drops what it took
  return FolderClaim(std::move(held));
}

bool FolderClaimsUseAFile() {
#if defined(DOORTALLY_CLAIM_BY_OFD_LOCK)
  return false;
#else
  return true;
#endif
}

}  // namespace doortally
