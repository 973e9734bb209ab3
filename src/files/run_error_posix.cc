// The error table for errno: the code a failed call ends the run with, and
// the fix for its common causes, told from the file and its folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "files/account_names.h"
#include "files/file.h"
#include "files/lock_file.h"
#include "files/system_error.h"

namespace doortally {
namespace {

// One errno and the run-time error it becomes; several errnos may share one code.
struct ErrnoRow {
  int err;
  int code;
};

// EIO and ENOENT depend on the call and the path, so they are decided in code.
constexpr ErrnoRow kErrnoTable[] = {
    {ENOTDIR, kPathNotFound},    {ENAMETOOLONG, kPathNotFound},
    {ELOOP, kPathNotFound},      {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles}, {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},      {EISDIR, kAccessDenied},
    {ETXTBSY, kAccessDenied},    {EBADF, kInvalidHandle},
    {EROFS, kWriteProtected},    {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},         {EFBIG, kDiskFull},
    {ENXIO, kDriveNotReady},     {ENODEV, kDriveNotReady},
};

// True when the directory that would hold `path` is missing.
bool ParentMissing(std::string_view path) {
  const std::string text(path);
  const std::size_t slash = text.find_last_of('/');
  // An empty path, the default of ErrorCodeForErrno, also ends here, so ENOENT without a path is
  // file not found.
  if (slash == std::string::npos) return false;  // the current directory exists
  // The root needs its own case: for "/A.DAT" the text before the slash is empty, and stat of an
  // empty name fails. "games/one/A.DAT" gives "games/one".
  const std::string parent = slash == 0 ? "/" : text.substr(0, slash);
  struct stat info;
  // A parent that exists but is no directory counts as missing, and so does one that stat fails on
  // for whatever reason.
  return stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

IoOp IoOpOf(FileOp op) {
  if (op == FileOp::kRead) return IoOp::kRead;
  if (op == FileOp::kWrite) return IoOp::kWrite;
  return IoOp::kOther;
}

// "owner NAME (uid N), group NAME (gid N), mode 0644" of what `path` names.
std::string OwnerText(const std::string& path) {
  struct stat info;
  // A link is described by its own owner and mode, not its target's. Failure yields words instead
  // of raising, since this runs while another error is being put together.
  if (lstat(path.c_str(), &info) != 0) return "unknown owner";
  char mode[8];
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 prints
  // as "0644". Four octal digits at most, so the buffer holds them.
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return "owner " + AccountText(info.st_uid) + ", group " + GroupText(info.st_gid) + ", mode " +
         mode;
}

// The name of the file whose lock file is named `name`, if it is one.
std::optional<std::string> GuardedBy(const std::string& name) {
  if (!NamesALockFile(name)) return std::nullopt;
  const std::string_view suffix = name.ends_with(kLockSuffix) ? kLockSuffix : kClaimSuffix;
  // Drops the one leading character and the suffix: a 14-character name with a 5-character suffix
  // leaves 8. NamesALockFile must have accepted the name first, or the subtraction could wrap.
  return name.substr(1, name.size() - 1 - suffix.size());
}

bool Searchable(const std::string& folder) {
  // AT_EACCESS tests the effective ids, which are what open is judged by; the default would test
  // the real ones and differ in a set-id run.
  return faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) == 0;
}

std::string FolderWords(const std::string& folder) {
  return folder == "." ? "the folder the run was in" : "the folder " + folder;
}

// What to change for the common failures, named by file and folder.
std::string FixFor(FileOp op, int err, const std::string& path) {
  const std::string name = BaseNameOf(path);
  const std::string folder = DirectoryOf(path);
  if (err == EACCES || err == EPERM) {
    // Built ahead of the switch because three of its cases return it.
    const std::string unsearchable = FolderWords(folder) + " (" + OwnerText(folder) +
                                     ") and each folder above it must be searchable (x) by this "
                                     "account";
    switch (op) {
      case FileOp::kOpen:
        // The folder is tried first, since without search permission the file's own owner and mode
        // cannot be read. An unsearchable folder higher up fails this probe too, as the lookup
        // passes through it.
        if (!Searchable(folder)) return unsearchable;
        return name + " (" + OwnerText(path) + ") must be readable by this account";
      case FileOp::kOpenToWrite:
        if (!Searchable(folder)) return unsearchable;
        if (const std::optional<std::string> guarded = GuardedBy(name)) {
          return name + " (" + OwnerText(path) + "), the lock file that the writers of " +
                 *guarded + " share, must be readable and writable by this account";
        }
        return name + " (" + OwnerText(path) + ") must be readable and writable by this account";
      case FileOp::kCreate:
        // A lock file that can't be made is explained by the file it guards, the name a sysop
        // knows.
        if (const std::optional<std::string> guarded = GuardedBy(name)) {
          return FolderWords(folder) + " (" + OwnerText(folder) +
                 ") must be writable by this account for " + *guarded +
                 " to be written: the lock file its writers share is made there";
        }
        return FolderWords(folder) + " (" + OwnerText(folder) +
               ") must be writable by this account for " + name + " to be made there";
      case FileOp::kReplace:
        return FolderWords(folder) + " (" + OwnerText(folder) +
               ") must be writable by this account for " + name + " to be replaced";
      case FileOp::kLookUp:
        return unsearchable;
      case FileOp::kList:
        // When listing, `path` is itself the folder, so its own name and owner are shown, not its
        // parent's.
        return FolderWords(path) + " (" + OwnerText(path) +
               ") must be readable (r) by this account for a name in another letter case to "
               "be found there";
      case FileOp::kSetAccess:
        return name + " (" + OwnerText(path) +
               ") gets its owner, group and mode only from its owner or root";
      // Locking, reading, writing and following a link get no advice here; the reason stands
      // alone.
      default:
        return {};
    }
  }
  switch (err) {
    case ENOENT:
      // The same test picks the code in ErrorCodeForErrno, so this advice goes with error 3 and
      // the ones below with error 2.
      if (ParentMissing(path)) return FolderWords(folder) + " does not exist";
      if (op != FileOp::kOpen && op != FileOp::kOpenToWrite) return {};
      if (folder == ".") {
        return name +
               " must be in the folder the run was in: run doortally in the board's folder that "
               "holds it, or put it there";
      }
      return name + " must be in " + FolderWords(folder);
    case EROFS:
      return "the file system of " + name + " must be mounted read-write";
    case ENOSPC:
    case EDQUOT:
      return "free space (or quota) on the file system of " + name;
    case EMFILE:
    case ENFILE:
      return "raise the limit of open files (ulimit -n)";
    default:
      return {};
  }
}

}  // namespace

int ErrorCodeForErrno(int err, IoOp op, std::string_view path) {
  // With "A/B.DAT", a missing A gives 3, and an A that is there without B.DAT gives 2.
  if (err == ENOENT) return ParentMissing(path) ? kPathNotFound : kFileNotFound;
  if (err == EIO) {
    switch (op) {
      case IoOp::kRead:
        return kReadFault;
      case IoOp::kWrite:
        return kWriteFault;
      case IoOp::kOther:
        return kHardwareFailure;
    }
  }
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.err == err) return row.code;
  }
  return kUnlistedSystemError;
}

RunError SystemError(FileOp op, const std::string& path) {
  // Saved before anything else: the stat and lstat calls made for the code and the fix may
  // overwrite errno, and the reason must still describe the call that failed.
  const int err = errno;
  const int code = ErrorCodeForErrno(err, IoOpOf(op), path);
  return RunError{code, DetailOf(op, path, std::strerror(err), FixFor(op, err, path))};
}

void RaiseSystemError(FileOp op, const std::string& path) { throw SystemError(op, path); }

void RaiseNotFound(FileOp op, const std::string& path) {
  // SystemError takes its cause from errno, so it is set with no call in between. A missing parent
  // folder still turns the result into error 3.
  errno = ENOENT;
  RaiseSystemError(op, path);
}

}  // namespace doortally
