#include "files/line_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "files/atomic_file.h"
#include "files/copy_tail.h"
#include "files/file.h"
#include "files/lock_file.h"
#include "files/path_walk.h"
#include "files/run_error.h"
#include "files/system_call.h"

namespace doortally {
namespace {

// Read too: the last byte tells whether the file ends in a line end.
constexpr int kAppendFlags = O_RDWR | O_APPEND | O_NOCTTY;

// Root making the file makes it the board's, not root's, so that the nodes
// may append to it too.
void GiveToFolderOwner(const File& file, const WalkedFolder& folder) {
  if (geteuid() != 0) return;
  const struct stat& owner = folder.Info();
  if (SystemCall([&] { return fchown(file.fd(), owner.st_uid, owner.st_gid); }) != 0) {
    RaiseSystemError(FileOp::kSetAccess, file.path());
  }
}

// The file at `path` open to append, made when there is none.
File OpenToAppend(const std::string& path) {
  const WalkEnd end = WalkPath(path);
  if (end.name.empty()) {
    RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path, "a folder, not a plain file",
                 "name a file in the folder");
  }
  if (!end.info) {
    // Never through a link: one put there meanwhile fails the open.
    const int fd = SystemCall([&] {
      return openat(end.folder.fd(), end.name.c_str(),
                    kAppendFlags | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    });
    if (fd >= 0) {
      File made = File::Adopt(fd, path);
      GiveToFolderOwner(made, end.folder);
      return made;
    }
    // Named as the walk reached it, so that a missing folder is error 3.
    if (errno != EEXIST) RaiseSystemError(FileOp::kCreate, end.path());
  }
  std::optional<File> file = OpenPlainFileIn(end.folder, end.name, kAppendFlags);
  if (!file) {
    RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path, "not a plain file",
                 "only a plain file is appended to: name another");
  }
  return std::move(*file);
}

// Cuts the file back to `length`, where it ended before a failed write.
// Quietly: the write's own error is the one the run reports.
void CutBack(const File& file, std::uint64_t length) {
  SystemCall([&] { return ftruncate(file.fd(), static_cast<off_t>(length)); }, OnBreak::kFinish);
}

}  // namespace

void AppendLine(const std::string& path, std::string_view line) {
  File file = OpenToAppend(path);
  const struct stat info = file.Stat();
  if (info.st_nlink != 1) {
    RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path,
                 "it has other names (hard links), which an append would change too",
                 "give it a name of its own: copy it and move the copy over it");
  }
  const auto length = static_cast<std::uint64_t>(info.st_size);
  std::string bytes;
  char last = '\n';
  if (length > 0 && file.ReadAt(length - 1, &last, 1) == 1 && last != '\n') bytes = "\n";
  bytes += line;
  const ssize_t put =
      SystemCall([&] { return write(file.fd(), bytes.data(), bytes.size()); }, OnBreak::kFinish);
  if (put != static_cast<ssize_t>(bytes.size())) {
    const int error = errno;
    CutBack(file, length);
    if (put < 0) {
      errno = error;
      RaiseSystemError(FileOp::kWrite, path);
    }
    RaiseRefusal(kDiskFull, FileOp::kWrite, path,
                 "the write stopped after " + std::to_string(put) + " of " +
                     std::to_string(bytes.size()) +
                     " bytes: its file system is full, or the file at the size limit",
                 "free space on its file system; the line was taken back");
  }
  file.Close();
}

void DropOldLines(const std::string& path, const FirstKeptLine& first_kept) {
  const ResolvedPath target = FollowLinks(path);
  if (!target.info) return;
  std::optional<File> file = OpenPlainFile(target.path, O_RDONLY);
  // Anything else in its place is refused by the append.
  if (!file || !SameFile(file->Stat(), *target.info)) return;
  const std::optional<std::uint64_t> kept = first_kept(*file);
  if (!kept) return;
  const LockFile lock = LockFile::Beside(target, kLockSuffix);
  lock.Lock(LockMode::kExclusive);  // had at once: its writers hold the caller's lock
  AtomicFile replacement(target, lock);
  CopyTail(*file, *kept, replacement.file(), 0);
  replacement.Commit();
}

}  // namespace doortally
