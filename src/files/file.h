// The thin file layer that the door list store and the bulletin share, in
// its own types: nothing of the system's shows above it. Every call is
// tested here and a failure raises the run-time error of the error table
// (run_error.h), so callers read straight through; a call a signal
// interrupted is made again. The POSIX bodies are in file_posix.cc.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_info.h"

namespace doortally {

enum class LockMode { kShared, kExclusive };

// What a file is opened for. Every open is close-on-exec and never makes a
// terminal the process's own; a file made gets 0666 less the umask.
enum class Access {
  kRead,
  kWrite,
  kReadWrite,
  kCreate,  // to write from empty: made when absent, emptied when present
  kAppend,  // every write goes to the end; made when absent
};

// A lock not had within this time (a stopped holder keeps it) is error 5.
inline constexpr std::chrono::milliseconds kLockTimeout{10'000};

// The wait in force: kLockTimeout, unless a test shortens it (as it arms the
// fault seam) so that a lock never had does not cost the suite ten seconds.
std::chrono::milliseconds& LockTimeout();

class File {
 public:
  File() = default;
  // Opens an existing file.
  static File Open(const std::string& path, Access access);
  // The same, but nothing when the file does not exist (a folder opened for
  // writing counts as none).
  static std::optional<File> OpenIfExists(const std::string& path, Access access);
  ~File();  // closes quietly: the checked close is Close()
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Reads up to `size` bytes at `offset`; fewer only at the end of the file.
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;
  // One read of up to `size` bytes from the file position. For a plain file
  // fewer means the end has come, so no second call is needed to learn it.
  std::size_t Read(void* buffer, std::size_t size) const;
  // Writes all bytes at `offset`, or raises (a write that stops short is 101).
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size) const;
  // Writes all bytes at the file position, or raises.
  void Write(const void* data, std::size_t size) const;
  std::uint64_t Size() const;
  void Sync() const;
  // Closes once; a failed close is reported, never retried.
  void Close();

  // Holds a whole-file lock on this open file description until it is closed.
  void Lock(LockMode mode) const;
  // The same, but false at once when another holds a lock in the way.
  bool TryLock(LockMode mode) const;
  // Lets this description's lock go, the file kept open.
  void Unlock() const;
  // False when no other open file description holds an exclusive lock on
  // the file, so a shared one would be had at once; true when one does, or
  // where locks are flock() locks, which cannot be asked about.
  bool MayBeLockedExclusively() const;
  FileInfo Stat() const;
  // True when `path` still names the file this descriptor has open.
  bool StillNamedBy(const std::string& path) const;

 private:
  File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // The system's side of it, for the layer's platform files (file_descriptor.h).
  friend int DescriptorOf(const File& file);
  friend File AdoptDescriptor(int fd, std::string path);

  int fd_ = -1;
  std::string path_;
};

// `dir` joined with `name`; "." gives the bare name.
std::string JoinPath(std::string_view dir, std::string_view name);
// The folder part of a path ("." for a bare name) and its last part.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// What the name `path` itself is, a link as a link and with no rule for
// links (the caller has walked the path); nothing when there is none.
std::optional<FileInfo> StatName(const std::string& path);

// Every lookup below walks its path one step at a time and follows a link in
// a folder that other accounts may write only when it is this user's or the
// folder owner's; any other link there is error 5, a loop of links error 3
// (path_walk.h).

// The plain file `path`, walked with the rule, opened without following a
// link and without blocking; nothing when it names anything but a plain
// file, a path that ends in a slash included.
std::optional<File> OpenPlainFile(std::string_view path, Access access);

// True when accounts besides the folder's owner may write into it: there a
// walk follows only a link of this account's or of the folder's owner.
bool IsSharedFolder(const FileInfo& folder);
// That rule: true when a walk run by `account` follows `link`, found in
// `folder`.
bool LinkRuleAllows(AccountId account, const FileInfo& link, const FileInfo& folder);

// What `path` is, links followed; nothing when it does not exist.
std::optional<FileInfo> StatPath(const std::string& path);

// A path with its symbolic links followed, and what the file it ends at is
// (nothing when there is none yet).
struct ResolvedPath {
  std::string path;
  std::optional<FileInfo> info;
};

// Follows symbolic links, a dangling one included, to the path they name: a
// path with no link left in it.
ResolvedPath FollowLinks(const std::string& path);

// The path of the plain file `name` in `dir`: the exact name when it is a plain
// file, else the first name in byte order that matches without regard to
// letter case. Nothing when there is none.
std::optional<std::string> FindPlainFile(std::string_view dir, std::string_view name);

// The first of `names`, in their order, that FindPlainFile would find, with
// `dir` listed once at most: its path, its place in `names`, and what it is.
struct FoundFile {
  std::string path;
  std::size_t index;
  FileInfo info;
};
std::optional<FoundFile> FindFirstPlainFile(std::string_view dir,
                                            std::span<const std::string_view> names);

// The same, opened for `access` in the same walk that found it, so
// nothing put on its path after the check is followed: the file and its
// place in `names`. Error 3 unless `dir` names a folder.
struct OpenedFile {
  File file;
  std::size_t index;
};
std::optional<OpenedFile> OpenFirstPlainFile(std::string_view dir,
                                             std::span<const std::string_view> names,
                                             Access access);

// Opens the plain file `name` in `dir` by its exact name or, when that is
// absent, by the case-insensitive match of FindPlainFile. The open never
// blocks, and anything that is not a plain file (a FIFO, a device, a folder)
// counts as absent, so a FIFO or /dev/zero of that name can neither stall
// the run nor feed it endless bytes. Raises 2 when there is none.
File OpenIgnoringCase(std::string_view dir, std::string_view name, Access access);

// What a folder holds, for a look that changes nothing: each name (but "."
// and "..") with what it is, a link as a link (nothing when it went
// meanwhile), in byte order. Nothing when `dir` names no folder that may be
// listed.
struct FolderEntry {
  std::string name;
  std::optional<FileInfo> info;
};
std::optional<std::vector<FolderEntry>> FolderEntries(std::string_view dir);

// The absolute path of the current folder, as the kernel names it.
std::string CurrentFolderPath();
// The same for a message, which must not fail: "." when it cannot be told.
std::string CurrentFolderForMessage();
// `path` as an absolute path, for messages: its links followed as far as
// it exists, else joined to the current folder.
std::string AbsolutePath(const std::string& path);

}  // namespace doortally
