// File and the look-ups of the file layer on Windows: handles opened with
// every kind of sharing, positioned reads and writes through OVERLAPPED
// offsets, whole-file locks with LockFileEx, and the folder listings. A
// File's number is the C run time's for the handle (_open_osfhandle), so
// the File type is the same on every platform.
#include "files/file_win32.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "files/break_flag.h"
#include "files/fault_seam.h"
#include "files/file.h"
#include "files/file_descriptor.h"
#include "files/path_syntax.h"
#include "files/path_walk.h"
#include "files/run_error.h"
#include "files/system_error.h"

namespace doortally {

const PathSyntax& NativePathSyntax() { return kWindowsPaths; }

bool FaultDue() {
  FaultSeam& seam = Faults();
  if (seam.fail_at == 0 || ++seam.calls != seam.fail_at) return false;
  // The seam speaks errno; the calls here report through the last error.
  errno = seam.error;
  SetLastError(seam.error == ENOSPC   ? ERROR_DISK_FULL
               : seam.error == EACCES ? ERROR_ACCESS_DENIED
                                      : ERROR_IO_DEVICE);
  return true;
}

HANDLE HandleOf(const File& file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(DescriptorOf(file)));
}

File AdoptHandle(HANDLE handle, std::string path) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  if (fd < 0) {
    CloseHandle(handle);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    RaiseSystemError(FileOp::kOpen, path);
  }
  return AdoptDescriptor(fd, std::move(path));
}

std::wstring WidePath(std::string_view path) {
  std::wstring wide;
  if (path.empty()) return wide;
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  wide.resize(static_cast<std::size_t>(std::max(size, 0)));
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

std::string Utf8Of(std::wstring_view text) {
  std::string narrow;
  if (text.empty()) return narrow;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(std::max(size, 0)));
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

CreateMode CreateModeFor(Access access) {
  switch (access) {
    case Access::kRead:
      return {GENERIC_READ, OPEN_EXISTING};
    case Access::kWrite:
      return {GENERIC_WRITE, OPEN_EXISTING};
    case Access::kReadWrite:
      return {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING};
    case Access::kCreate:
      return {GENERIC_WRITE, CREATE_ALWAYS};
    case Access::kAppend:
      // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end.
      return {FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS};
  }
  return {GENERIC_READ, OPEN_EXISTING};
}

HANDLE OpenHandle(const std::string& path, DWORD rights, DWORD disposition, DWORD flags) {
  if (FaultDue()) return INVALID_HANDLE_VALUE;
  return CreateFileW(WidePath(path).c_str(), rights,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

bool LastErrorIsAbsence() {
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY;
}

FileInfo FileInfoOfHandle(HANDLE handle, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (FaultDue() || !GetFileInformationByHandle(handle, &info)) {
    RaiseSystemError(FileOp::kLookUp, path);
  }
  const DWORD attributes = info.dwFileAttributes;
  FileKind kind = FileKind::kPlain;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    kind = FileKind::kLink;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    kind = FileKind::kFolder;
  } else if (GetFileType(handle) != FILE_TYPE_DISK) {
    kind = FileKind::kOther;
  }
  Permissions permissions = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
  if (kind == FileKind::kFolder) permissions |= 0111;
  return FileInfo{kind,
                  {info.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
                  (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                  info.nNumberOfLinks,
                  0,
                  0,
                  permissions};
}

std::optional<FileInfo> StatNameOrNothing(const std::string& path) {
  // No rights asked: the look needs none, and a file any other holds open
  // in any way can still be looked at.
  const HANDLE handle =
      OpenHandle(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    if (LastErrorIsAbsence()) return std::nullopt;
    RaiseSystemError(FileOp::kLookUp, path);
  }
  const File owned = AdoptHandle(handle, path);
  return FileInfoOfHandle(handle, path);
}

namespace {

// A lock request not had at once is asked again at this pace until the
// deadline, so a wait sees a user break at once too.
constexpr std::chrono::milliseconds kLockRetry{20};

// The whole file, however it grows: as far as a 64-bit offset goes.
bool RequestLock(HANDLE handle, LockMode mode) {
  if (FaultDue()) return false;
  OVERLAPPED at{};
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

// True when a request was granted, false when another's lock is in the way.
bool Granted(bool granted, const std::string& path) {
  if (granted) return true;
  if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
    RaiseSystemError(FileOp::kLock, path);
  }
  return false;
}

bool ReleaseLock(HANDLE handle) {
  OVERLAPPED at{};
  return UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

// The lock each open handle holds. LockFileEx stacks a second lock on the
// first where POSIX replaces it, so the change of kind is made here.
std::map<HANDLE, LockMode>& HeldLocks() {
  static std::map<HANDLE, LockMode> held;
  return held;
}

// One try for a lock of `mode` in place of the one `handle` holds. A shared
// lock is taken over the handle's own exclusive one before that goes (the
// first unlock of a range locked both ways lets the exclusive lock go), so
// no other process gets in between, as with POSIX; an exclusive one needs
// the shared one gone first.
bool TakeLock(HANDLE handle, LockMode mode) {
  std::map<HANDLE, LockMode>& held = HeldLocks();
  const auto had = held.find(handle);
  if (had != held.end()) {
    if (had->second == mode) return true;
    if (mode == LockMode::kShared) {
      if (!RequestLock(handle, mode)) return false;
      ReleaseLock(handle);
      had->second = mode;
      return true;
    }
    ReleaseLock(handle);
    held.erase(had);
  }
  if (!RequestLock(handle, mode)) return false;
  held[handle] = mode;
  return true;
}

void ForgetLock(HANDLE handle) { HeldLocks().erase(handle); }

}  // namespace

void CloseDescriptorQuietly(int fd) {
  ForgetLock(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  _close(fd);
}

std::optional<File> File::OpenIfExists(const std::string& path, Access access) {
  const CreateMode mode = CreateModeFor(access);
  const HANDLE handle = OpenHandle(path, mode.rights, mode.disposition, 0);
  if (handle != INVALID_HANDLE_VALUE) return AdoptHandle(handle, path);
  if (LastErrorIsAbsence()) return std::nullopt;
  // A folder opened as a file: there is no such file.
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  RaiseSystemError(OpenOpFor(access), path);
}

namespace {

// One ReadFile or WriteFile of at most a DWORD's worth; at `offset`, or at
// the file position when there is none. -1 when it failed.
template <typename Call>
long long Transfer(Call call, std::optional<std::uint64_t> offset, std::size_t size) {
  if (FaultDue()) return -1;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD done = 0;
  OVERLAPPED at{};
  if (offset) {
    at.Offset = static_cast<DWORD>(*offset);
    at.OffsetHigh = static_cast<DWORD>(*offset >> 32);
  }
  if (!call(chunk, &done, offset ? &at : nullptr)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return done;
}

// Writes all bytes at `offset`, or at the file position, or raises.
void WriteAll(const File& file, std::optional<std::uint64_t> offset, const void* data,
              std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const std::optional<std::uint64_t> at =
        offset ? std::optional<std::uint64_t>(*offset + done) : std::nullopt;
    const long long put = Transfer(
        [&](DWORD chunk, DWORD* count, OVERLAPPED* overlapped) {
          return WriteFile(HandleOf(file), bytes + done, chunk, count, overlapped);
        },
        at, size - done);
    if (put < 0) RaiseSystemError(FileOp::kWrite, file.path());
    if (put == 0) Raise(kDiskFull);
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace

std::size_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const long long got = Transfer(
        [&](DWORD chunk, DWORD* count, OVERLAPPED* at) {
          return ReadFile(HandleOf(*this), bytes + done, chunk, count, at);
        },
        offset + done, size - done);
    if (got < 0) RaiseSystemError(FileOp::kRead, path_);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t File::Read(void* buffer, std::size_t size) const {
  const long long got =
      Transfer([&](DWORD chunk, DWORD* count,
                   OVERLAPPED* at) { return ReadFile(HandleOf(*this), buffer, chunk, count, at); },
               std::nullopt, size);
  if (got < 0) RaiseSystemError(FileOp::kRead, path_);
  return static_cast<std::size_t>(got);
}

void File::WriteAt(std::uint64_t offset, const void* data, std::size_t size) const {
  WriteAll(*this, offset, data, size);
}

void File::Write(const void* data, std::size_t size) const {
  WriteAll(*this, std::nullopt, data, size);
}

FileInfo File::Stat() const { return FileInfoOfHandle(HandleOf(*this), path_); }

void File::Sync() const {
  if (FaultDue() || !FlushFileBuffers(HandleOf(*this))) RaiseSystemError(FileOp::kWrite, path_);
}

void File::Close() {
  const int fd = std::exchange(fd_, -1);
  ForgetLock(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  // The run time's close closes the handle, and leaves its last error.
  if (FaultDue()) {
    _close(fd);
    RaiseSystemError(FileOp::kWrite, path_);
  }
  if (_close(fd) != 0) RaiseSystemError(FileOp::kWrite, path_);
}

void File::Lock(LockMode mode) const {
  if (Granted(TakeLock(HandleOf(*this), mode), path_)) return;
  const auto start = std::chrono::steady_clock::now();
  while (!Granted(TakeLock(HandleOf(*this), mode), path_)) {
    ThrowIfBreakRequested();
    if (std::chrono::steady_clock::now() - start >= LockTimeout()) {
      RaiseRefusal(kAccessDenied, FileOp::kLock, path_,
                   "another process held its lock for " +
                       std::to_string(LockTimeout().count() / 1000) + " s",
                   "let the run or the editor that holds it end; a stopped one must be ended");
    }
    std::this_thread::sleep_for(kLockRetry);
  }
}

bool File::TryLock(LockMode mode) const { return Granted(TakeLock(HandleOf(*this), mode), path_); }

void File::Unlock() const {
  ForgetLock(HandleOf(*this));
  if (!ReleaseLock(HandleOf(*this)) && GetLastError() != ERROR_NOT_LOCKED) {
    RaiseSystemError(FileOp::kLock, path_);
  }
}

bool File::MayBeLockedExclusively() const {
  // Windows cannot be asked who holds what: a shared lock tried at once on a
  // handle of our own tells, and goes again at once. An exclusive lock of
  // this handle's own would count too; the turn asks only while it holds none.
  const HANDLE handle = OpenHandle(path_, GENERIC_READ, OPEN_EXISTING, 0);
  if (handle == INVALID_HANDLE_VALUE) RaiseSystemError(FileOp::kLock, path_);
  const File probe = AdoptHandle(handle, path_);
  return !probe.TryLock(LockMode::kShared);
}

std::optional<FileInfo> StatName(const std::string& path) { return StatNameOrNothing(path); }

std::optional<RunError> ListEntryNames(const WalkedFolder& folder,
                                       const std::function<void(const char*)>& visit) {
  WIN32_FIND_DATAW entry;
  const HANDLE search =
      FaultDue() ? INVALID_HANDLE_VALUE
                 : FindFirstFileW(WidePath(JoinPath(folder.path(), "*")).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return SystemError(FileOp::kList, folder.path());
  do {
    visit(Utf8Of(entry.cFileName).c_str());
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return std::nullopt;
}

std::optional<FileInfo> EntryInfo(const WalkedFolder& folder, const char* name) {
  return StatNameOrNothing(JoinPath(folder.path(), name));
}

std::string CurrentFolderPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (size == 0) RaiseSystemError(FileOp::kLookUp, ".");
    if (size < buffer.size()) return Utf8Of(std::wstring_view(buffer.data(), size));
    buffer.resize(size);
  }
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = WidePath(path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) return path;
  return Utf8Of(std::wstring_view(full.data(), written));
}

}  // namespace doortally
