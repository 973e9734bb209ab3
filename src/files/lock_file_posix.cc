// The opens of a lock file on POSIX: never through a link or onto a FIFO,
// and a new one linked into place whole (O_TMPFILE) where it can be.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/file_posix.h"
#include "files/lock_file_open.h"
#include "files/run_error.h"
#include "files/system_call.h"
#include "files/system_error.h"

namespace doortally {
namespace {

// Never through a link, never waiting on a FIFO, never a terminal taken.
constexpr int kNoLinkNoWait = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

void GiveAccess(int fd, const LockFileAccess& access, const std::string& path) {
  const auto uid = static_cast<uid_t>(access.uid);
  const auto gid = static_cast<gid_t>(access.gid);
  // Owner first: a change of owner may clear mode bits. Only root gives a
  // file away; a member of the group may still give it the group.
  if (fchown(fd, uid, gid) != 0 && errno == EPERM) {
    (void)!fchown(fd, static_cast<uid_t>(-1), gid);
  }
  if (SystemCall([&] { return fchmod(fd, static_cast<mode_t>(access.mode)); }) != 0) {
    RaiseSystemError(FileOp::kSetAccess, path);
  }
}

}  // namespace

std::optional<File> OpenLockFile(const std::string& path, Access access) {
  const int fd = OpenRetrying(path, OpenFlagsFor(access) | kNoLinkNoWait, 0);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) {  // a link: never ours
      RaiseRefusal(kAccessDenied, OpenOpFor(access), path,
                   "a symbolic link where the lock file goes", "remove the link");
    }
    RaiseSystemError(OpenOpFor(access), path);
  }
  return AdoptDescriptor(fd, path);
}

std::optional<File> CreateLockFile(const std::string& path, const LockFileAccess& access) {
#if defined(O_TMPFILE)
  const int unnamed = OpenRetrying(DirectoryOf(path), O_TMPFILE | O_RDWR, 0600);
  if (unnamed >= 0) {
    File file = AdoptDescriptor(unnamed, path);
    GiveAccess(unnamed, access, path);
    char proc_path[32];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", unnamed);
    // link() never replaces a name, and never follows a link that holds it.
    if (linkat(AT_FDCWD, proc_path, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return file;
    if (errno == EEXIST) return std::nullopt;
    if (errno != ENOENT) RaiseSystemError(FileOp::kCreate, path);
    // No /proc here: a named file serves.
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    RaiseSystemError(FileOp::kCreate, path);
  }
#endif
  // The mode goes with the open too, so that with the umask the board's
  // set-up asks for (002) no writer is ever refused it while it is made.
  const int fd = OpenRetrying(path, O_RDWR | kNoLinkNoWait | O_CREAT | O_EXCL, access.mode);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    RaiseSystemError(FileOp::kCreate, path);
  }
  File file = AdoptDescriptor(fd, path);
  GiveAccess(fd, access, path);
  return file;
}

}  // namespace doortally
