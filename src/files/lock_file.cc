#include "files/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/run_error.h"
#include "files/system_call.h"

namespace doortally {
namespace {

// The state's place in the file: the words, then the pending name's length
// and bytes.
constexpr std::size_t kWordBytes = sizeof(LockFileState::words);
constexpr std::size_t kNameBytes = 255;
constexpr std::size_t kStateBytes = kWordBytes + 1 + kNameBytes;

// Never through a link, never waiting on a FIFO, never a terminal taken.
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// The lock file already there, or nothing when there is none.
std::optional<File> OpenExisting(const std::string& path) {
  const int fd = OpenRetrying(path, kOpenFlags, 0);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) Raise(kAccessDenied);  // a link: never ours
    RaiseSystemError(IoOp::kOther, path);
  }
  return File::Adopt(fd, path);
}

void GiveAccess(int fd, const LockFileAccess& access, const std::string& path) {
  // Owner first: a change of owner may clear mode bits. Only root gives a
  // file away; a member of the group may still give it the group.
  if (fchown(fd, access.uid, access.gid) != 0 && errno == EPERM) {
    (void)!fchown(fd, static_cast<uid_t>(-1), access.gid);
  }
  if (SystemCall([&] { return fchmod(fd, access.mode); }) != 0) {
    RaiseSystemError(IoOp::kOther, path);
  }
}

// A new lock file, its access given before anyone can open it; nothing
// when another run made one meanwhile.
std::optional<File> Create(const std::string& path, const LockFileAccess& access) {
#if defined(O_TMPFILE)
  const int unnamed = OpenRetrying(DirectoryOf(path), O_TMPFILE | O_RDWR, 0600);
  if (unnamed >= 0) {
    File file = File::Adopt(unnamed, path);
    GiveAccess(unnamed, access, path);
    char proc_path[32];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", unnamed);
    // link() never replaces a name, and never follows a link that holds it.
    if (linkat(AT_FDCWD, proc_path, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return file;
    if (errno == EEXIST) return std::nullopt;
    if (errno != ENOENT) RaiseSystemError(IoOp::kOther, path);
    // No /proc here: a named file serves.
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    RaiseSystemError(IoOp::kOther, path);
  }
#endif
  // The mode goes with the open too, so that with the umask the board's
  // set-up asks for (002) no writer is ever refused it while it is made.
  const int fd = OpenRetrying(path, kOpenFlags | O_CREAT | O_EXCL, access.mode);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    RaiseSystemError(IoOp::kOther, path);
  }
  File file = File::Adopt(fd, path);
  GiveAccess(fd, access, path);
  return file;
}

mode_t WriteClassesAsReadWrite(mode_t mode) {
  mode_t access = 0;
  if (mode & S_IWUSR) access |= S_IRUSR | S_IWUSR;
  if (mode & S_IWGRP) access |= S_IRGRP | S_IWGRP;
  if (mode & S_IWOTH) access |= S_IROTH | S_IWOTH;
  return access;
}

}  // namespace

LockFileAccess NewLockFileAccess(const std::optional<struct stat>& guarded,
                                 const struct stat& folder) {
  const bool root = geteuid() == 0;
  if (!guarded) {
    // The file's writers to be: whoever may make it in the folder, as the
    // umask leaves them.
    const mode_t mask = umask(0);
    umask(mask);
    const mode_t mode = WriteClassesAsReadWrite(folder.st_mode) & ~mask;
    return {static_cast<mode_t>(mode | S_IRUSR | S_IWUSR), root ? folder.st_uid : geteuid(),
            folder.st_gid};
  }
  mode_t mode = WriteClassesAsReadWrite(guarded->st_mode);
  const uid_t owner = root ? guarded->st_uid : geteuid();
  // Made by a writer who does not own the file: that writer is its owner.
  if (owner != guarded->st_uid) mode |= S_IRUSR | S_IWUSR;
  return {mode, owner, guarded->st_gid};
}

std::string LockFilePath(const std::string& path, std::string_view suffix) {
  std::string name = ".";
  name.append(BaseNameOf(path)).append(suffix);
  return JoinPath(DirectoryOf(path), name);
}

bool NamesALockFile(const std::string& path) {
  const std::string name = BaseNameOf(path);
  return name.starts_with('.') && (name.ends_with(kLockSuffix) || name.ends_with(kClaimSuffix));
}

LockFile LockFile::Beside(const ResolvedPath& guarded, std::string_view suffix) {
  const std::string path = LockFilePath(guarded.path, suffix);
  for (;;) {
    if (std::optional<File> file = OpenExisting(path)) {
      LockFile lock(std::move(*file));
      if (!S_ISREG(lock.info_.st_mode)) Raise(kAccessDenied);
      return lock;
    }
    const std::string folder_path = DirectoryOf(path);
    const std::optional<struct stat> folder = StatPath(folder_path);
    if (!folder) Raise(kPathNotFound);
    if (std::optional<File> file = Create(path, NewLockFileAccess(guarded.info, *folder))) {
      return LockFile(std::move(*file));
    }
    // Another run made it meanwhile: opened as it is.
  }
}

namespace {

LockFileState ReadStateOf(const File& file) {
  unsigned char bytes[kStateBytes] = {};
  // One read: of a plain file it brings all there is, and a new one is
  // short (zeros).
  const ssize_t got = SystemCall([&] { return pread(file.fd(), bytes, sizeof bytes, 0); });
  if (got < 0) RaiseSystemError(IoOp::kRead);
  LockFileState state;
  std::memcpy(state.words.data(), bytes, kWordBytes);
  const std::size_t length = bytes[kWordBytes];
  state.pending_temporary.assign(reinterpret_cast<const char*>(bytes + kWordBytes + 1), length);
  return state;
}

}  // namespace

LockFileState LockFile::ReadState() const { return ReadStateOf(file_); }

std::optional<LockFileLook> LookAtLockFile(const std::string& path) {
  // Read only, so that the look takes no lock and writes nothing; never
  // made when there is none.
  const int fd = OpenRetrying(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) Raise(kAccessDenied);
    RaiseSystemError(IoOp::kOther, path);
  }
  const File file = File::Adopt(fd, path);
  const struct stat info = file.Stat();
  if (!S_ISREG(info.st_mode)) Raise(kAccessDenied);
  return LockFileLook{info, ReadStateOf(file)};
}

void LockFile::WriteWords(const std::array<std::uint64_t, 5>& words) const {
  unsigned char bytes[kWordBytes + 1];
  std::memcpy(bytes, words.data(), kWordBytes);
  bytes[kWordBytes] = 0;  // no pending name
  file_.WriteAt(0, bytes, sizeof bytes);
}

void LockFile::WritePendingTemporary(std::string_view name) const {
  unsigned char bytes[1 + kNameBytes];
  if (name.size() > kNameBytes) Raise(kAccessDenied);
  bytes[0] = static_cast<unsigned char>(name.size());
  std::memcpy(bytes + 1, name.data(), name.size());
  file_.WriteAt(kWordBytes, bytes, 1 + name.size());
}

}  // namespace doortally
