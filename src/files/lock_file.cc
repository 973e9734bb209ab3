#include "files/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/process_account.h"
#include "files/run_error.h"
#include "files/system_call.h"
#include "files/system_error.h"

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
    if (errno == ELOOP) {  // a link: never ours
      RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path,
                   "a symbolic link where the lock file goes", "remove the link");
    }
    RaiseSystemError(FileOp::kOpenToWrite, path);
  }
  return File::Adopt(fd, path);
}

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
    if (errno != ENOENT) RaiseSystemError(FileOp::kCreate, path);
    // No /proc here: a named file serves.
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    RaiseSystemError(FileOp::kCreate, path);
  }
#endif
  // The mode goes with the open too, so that with the umask the board's
  // set-up asks for (002) no writer is ever refused it while it is made.
  const int fd = OpenRetrying(path, kOpenFlags | O_CREAT | O_EXCL, access.mode);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    RaiseSystemError(FileOp::kCreate, path);
  }
  File file = File::Adopt(fd, path);
  GiveAccess(fd, access, path);
  return file;
}

Permissions WriteClassesAsReadWrite(Permissions mode) {
  Permissions access = 0;
  if (mode & 0200) access |= 0600;
  if (mode & 0020) access |= 0060;
  if (mode & 0002) access |= 0006;
  return access;
}

}  // namespace

LockFileAccess NewLockFileAccess(const std::optional<FileInfo>& guarded, const FileInfo& folder) {
  const bool root = EffectiveAccount() == 0;
  if (!guarded) {
    // The file's writers to be: whoever may make it in the folder, as the
    // umask leaves them.
    const Permissions mask = CreationMask();
    const Permissions mode = WriteClassesAsReadWrite(folder.permissions) & ~mask;
    return {mode | 0600, root ? folder.owner : EffectiveAccount(), folder.group};
  }
  Permissions mode = WriteClassesAsReadWrite(guarded->permissions);
  const AccountId owner = root ? guarded->owner : EffectiveAccount();
  // Made by a writer who does not own the file: that writer is its owner.
  if (owner != guarded->owner) mode |= 0600;
  return {mode, owner, guarded->group};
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
      if (!lock.info_.IsPlainFile()) {
        RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path, "not a plain file",
                     "remove what is there: a lock file is made anew");
      }
      return lock;
    }
    const std::string folder_path = DirectoryOf(path);
    const std::optional<FileInfo> folder = StatPath(folder_path);
    if (!folder) {
      RaiseRefusal(kPathNotFound, FileOp::kLookUp, folder_path, "no folder of that name",
                   "the folder " + folder_path + " must exist");
    }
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
  if (got < 0) RaiseSystemError(FileOp::kRead, file.path());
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
    if (errno == ELOOP) {
      RaiseRefusal(kAccessDenied, FileOp::kOpen, path, "a symbolic link where the lock file goes",
                   "remove the link");
    }
    RaiseSystemError(FileOp::kOpen, path);
  }
  const File file = File::Adopt(fd, path);
  const FileInfo info = file.Stat();
  if (!info.IsPlainFile()) {
    RaiseRefusal(kAccessDenied, FileOp::kOpen, path, "not a plain file",
                 "remove what is there: a lock file is made anew");
  }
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
  if (name.size() > kNameBytes) {
    RaiseRefusal(kAccessDenied, FileOp::kWrite, file_.path(), "a temporary name over 255 bytes",
                 "give the file a shorter name");
  }
  bytes[0] = static_cast<unsigned char>(name.size());
  std::memcpy(bytes + 1, name.data(), name.size());
  file_.WriteAt(kWordBytes, bytes, 1 + name.size());
}

}  // namespace doortally
