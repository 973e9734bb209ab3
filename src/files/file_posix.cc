// File and the look-ups of the file layer on POSIX: descriptors, pread and
// pwrite, open file description locks (flock where there are none), stat,
// and the folder listings.
#include "files/file_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "files/break_flag.h"
#include "files/fault_seam.h"
#include "files/file.h"
#include "files/file_info_posix.h"
#include "files/path_syntax.h"
#include "files/path_walk.h"
#include "files/run_error.h"
#include "files/system_call.h"
#include "files/system_error.h"

namespace doortally {

// Offsets, sizes and lock ranges pass through off_t: on 32-bit targets the
// build gives it 64 bits (_FILE_OFFSET_BITS), without which OFD locks fail.
static_assert(sizeof(off_t) == 8, "off_t must hold 64 bits: build with _FILE_OFFSET_BITS=64");

const PathSyntax& NativePathSyntax() { return kPosixPaths; }

bool FaultDue() {
  FaultSeam& seam = Faults();
  if (seam.fail_at == 0 || ++seam.calls != seam.fail_at) return false;
  errno = seam.error;
  return true;
}

namespace {

void NoteAlarm(int) {}

// While a lock wait lasts, SIGALRM interrupts it every tick, so the wait
// looks at the break flag and the deadline even when a break came just
// before it blocked. The handler is installed without SA_RESTART for that.
class LockDeadline {
 public:
  static constexpr std::chrono::microseconds kTick{50'000};

  LockDeadline() : timeout_(LockTimeout()) {
    struct sigaction action {};
    action.sa_handler = NoteAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous_);
    struct itimerval timer {};
    // A zero timer would never fire: a wait of no time at all still ticks.
    const std::chrono::microseconds tick =
        std::clamp<std::chrono::microseconds>(timeout_, std::chrono::microseconds(1), kTick);
    timer.it_value.tv_usec = tick.count();
    timer.it_interval.tv_usec = tick.count();
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  ~LockDeadline() {
    struct itimerval off {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
  }
  LockDeadline(const LockDeadline&) = delete;
  LockDeadline& operator=(const LockDeadline&) = delete;

  bool Passed() const { return std::chrono::steady_clock::now() - start_ >= timeout_; }

 private:
  const std::chrono::milliseconds timeout_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  struct sigaction previous_ {};
};

// True when a lock request that does not wait was granted, false when
// another's lock is in the way.
bool Granted(int request_result, const std::string& path) {
  if (request_result == 0) return true;
  if (errno != EAGAIN && errno != EACCES && errno != EWOULDBLOCK) {
    RaiseSystemError(FileOp::kLock, path);
  }
  return false;
}

// Takes a lock through `try_lock(wait)`: at once when it is free, else by
// waiting until the deadline or a user break.
template <typename TryLock>
void WaitForLock(TryLock try_lock, const std::string& path) {
  if (Granted(try_lock(false), path)) return;
  LockDeadline deadline;
  while (try_lock(true) != 0) {
    if (errno != EINTR) RaiseSystemError(FileOp::kLock, path);
    ThrowIfBreakRequested();
    if (deadline.Passed()) {
      RaiseRefusal(kAccessDenied, FileOp::kLock, path,
                   "another process held its lock for " +
                       std::to_string(LockTimeout().count() / 1000) + " s",
                   "let the run or the editor that holds it end; a stopped one must be ended");
    }
  }
}

#if defined(F_OFD_SETLKW) && !defined(DOORTALLY_FORCE_FLOCK)
// A record lock of the whole file, however it grows: the open file
// description's own, so it goes only when that description is closed.
int RequestLock(int fd, LockMode mode, bool wait) {
  struct flock lock {};
  lock.l_type = mode == LockMode::kShared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  // A wait's EINTR is its deadline's tick, which WaitForLock looks at.
  if (wait) return FaultDue() ? -1 : fcntl(fd, F_OFD_SETLKW, &lock);
  return SystemCall([&] { return fcntl(fd, F_OFD_SETLK, &lock); });
}
int ReleaseLock(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  return SystemCall([&] { return fcntl(fd, F_OFD_SETLK, &lock); });
}
// 1 when another description holds an exclusive lock in the way of a shared
// one, 0 when none does, -1 on failure.
int ExclusiveLockHeld(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (SystemCall([&] { return fcntl(fd, F_OFD_GETLK, &lock); }) != 0) return -1;
  return lock.l_type == F_UNLCK ? 0 : 1;
}
#else
int RequestLock(int fd, LockMode mode, bool wait) {
  const int kind = mode == LockMode::kShared ? LOCK_SH : LOCK_EX;
  if (wait) return FaultDue() ? -1 : flock(fd, kind);
  return SystemCall([&] { return flock(fd, kind | LOCK_NB); });
}
int ReleaseLock(int fd) {
  return SystemCall([&] { return flock(fd, LOCK_UN); });
}
// flock() cannot be asked who holds what: as if an exclusive lock were held.
int ExclusiveLockHeld(int) { return 1; }
#endif

}  // namespace

int OpenFlagsFor(Access access) {
  switch (access) {
    case Access::kRead:
      return O_RDONLY | O_NOCTTY;
    case Access::kWrite:
      return O_WRONLY | O_NOCTTY;
    case Access::kReadWrite:
      return O_RDWR | O_NOCTTY;
    case Access::kCreate:
      return O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY;
    case Access::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY;
  }
  return O_RDONLY | O_NOCTTY;
}

void CloseDescriptorQuietly(int fd) { close(fd); }

std::optional<File> File::OpenIfExists(const std::string& path, Access access) {
  return OpenIfExistsAt(AT_FDCWD, path, access, 0, path);
}

std::optional<File> OpenIfExistsAt(int folder_fd, const std::string& name, Access access,
                                   int more_flags, std::string path) {
  const int flags = OpenFlagsFor(access) | more_flags;
  const int fd =
      SystemCall([&] { return openat(folder_fd, name.c_str(), flags | O_CLOEXEC, 0666); });
  if (fd >= 0) return AdoptDescriptor(fd, std::move(path));
  if (errno == ENOENT || errno == EISDIR) return std::nullopt;
  if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) return std::nullopt;
  RaiseSystemError(OpenOpFor(access), path);
}

std::size_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = SystemCall(
        [&] { return pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done)); });
    if (got < 0) RaiseSystemError(FileOp::kRead, path_);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t File::Read(void* buffer, std::size_t size) const {
  const ssize_t got = SystemCall([&] { return read(fd_, buffer, size); });
  if (got < 0) RaiseSystemError(FileOp::kRead, path_);
  return static_cast<std::size_t>(got);
}

void File::WriteAt(std::uint64_t offset, const void* data, std::size_t size) const {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = SystemCall(
        [&] { return pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done)); },
        OnBreak::kFinish);
    if (put < 0) RaiseSystemError(FileOp::kWrite, path_);
    if (put == 0) Raise(kDiskFull);
    done += static_cast<std::size_t>(put);
  }
}

void File::Write(const void* data, std::size_t size) const {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    // Sequential writes fill temporary files only, which a break discards.
    const ssize_t put = SystemCall([&] { return write(fd_, bytes + done, size - done); });
    if (put < 0) RaiseSystemError(FileOp::kWrite, path_);
    if (put == 0) Raise(kDiskFull);
    done += static_cast<std::size_t>(put);
  }
}

FileInfo File::Stat() const {
  struct stat info;
  if (SystemCall([&] { return fstat(fd_, &info); }) != 0) {
    RaiseSystemError(FileOp::kLookUp, path_);
  }
  return FileInfoOf(info);
}

void File::Sync() const {
  if (SystemCall([&] { return fdatasync(fd_); }) < 0) RaiseSystemError(FileOp::kWrite, path_);
}

void File::Close() {
  const int fd = std::exchange(fd_, -1);
  // POSIX leaves the descriptor state after EINTR unspecified; Linux has
  // closed it, so EINTR is not retried and not a failure.
  const int closed = close(fd);
  if ((FaultDue() || closed != 0) && errno != EINTR) RaiseSystemError(FileOp::kWrite, path_);
}

void File::Lock(LockMode mode) const {
  WaitForLock([&](bool wait) { return RequestLock(fd_, mode, wait); }, path_);
}

bool File::TryLock(LockMode mode) const { return Granted(RequestLock(fd_, mode, false), path_); }

void File::Unlock() const {
  if (ReleaseLock(fd_) != 0) RaiseSystemError(FileOp::kLock, path_);
}

bool File::MayBeLockedExclusively() const {
  const int held = ExclusiveLockHeld(fd_);
  if (held < 0) RaiseSystemError(FileOp::kLock, path_);
  return held == 1;
}

std::optional<FileInfo> StatName(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) return FileInfoOf(info);
  if (errno != ENOENT) RaiseSystemError(FileOp::kLookUp, path);
  return std::nullopt;
}

std::optional<RunError> ListEntryNames(const WalkedFolder& folder,
                                       const std::function<void(const char*)>& visit) {
  const int fd = openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* stream = fd < 0 ? nullptr : fdopendir(fd);
  if (stream == nullptr) {
    RunError error = SystemError(FileOp::kList, folder.path());
    if (fd >= 0) close(fd);
    return error;
  }
  while (const dirent* entry = readdir(stream)) visit(entry->d_name);
  closedir(stream);
  return std::nullopt;
}

std::optional<FileInfo> EntryInfo(const WalkedFolder& folder, const char* name) {
  struct stat info;
  if (fstatat(folder.fd(), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return FileInfoOf(info);
}

std::string CurrentFolderPath() {
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) RaiseSystemError(FileOp::kLookUp, ".");
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string AbsolutePath(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) != nullptr) return buffer;
  if (realpath(DirectoryOf(path).c_str(), buffer) != nullptr) {
    return JoinPath(buffer, BaseNameOf(path));
  }
  return path.starts_with('/') ? path : JoinPath(CurrentFolderForMessage(), path);
}

}  // namespace doortally
