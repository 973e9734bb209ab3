// The lock file beside a file that several runs write. The locks that order
// those writers live on it, never on the file itself: only the file's own
// writers may open it, so an account that may only read the file (or its
// folder) cannot take a lock that holds anyone up. It is made once,
// atomically, and never replaced, so a lock had on it is never a lock on a
// file that is gone. It also keeps a little state for the writers: a few
// numbers of their own, and the name of the temporary file that the last
// writer gave a name to, so that one left by a writer killed at that moment
// goes with the next writer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file.h"
#include "files/file_info.h"

namespace doortally {

// Who may open a new lock file: a mode and, where this user may give them, an
// owner and a group.
struct LockFileAccess {
  Permissions mode;
  AccountId uid;
  GroupId gid;
};

// The access of a new lock file beside a file that is `guarded`, or, while there is none, beside
// one that would be made in a folder that is `folder`: read and write for exactly the classes that
// may write the file (or make it in the folder), nothing for the others; the group the file's (or
// the folder's), and the owner too when root makes it.
LockFileAccess NewLockFileAccess(const std::optional<FileInfo>& guarded, const FileInfo& folder);

// The lock file's state. Zero everywhere in a new one.
struct LockFileState {
  std::array<std::uint64_t, 5> words{};
  std::string pending_temporary;  // a name beside the guarded file, or empty
};

// A version of a source that writers build from: the identity of the
// source's lock file (a new one counts from zero again) and the number of
// writing batches it has seen.
struct SourceVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t count = 0;
};

class LockFile {
 public:
  // Opens the lock file `suffix` names beside `guarded` (links already
  // followed), making it first when there is none. Error 5 when this user may
  // not open it, or when anything but a plain file holds its name.
  static LockFile Beside(const ResolvedPath& guarded, std::string_view suffix);

  const File& file() const { return file_; }
  // What it was when it was opened: its identity.
  const FileInfo& info() const { return info_; }
  void Lock(LockMode mode) const { file_.Lock(mode); }
  bool TryLock(LockMode mode) const { return file_.TryLock(mode); }
  void Unlock() const { file_.Unlock(); }
  bool MayBeLockedExclusively() const { return file_.MayBeLockedExclusively(); }
  void Close() { file_.Close(); }

  LockFileState ReadState() const;
  // Writes the words and forgets the pending name, which the writer that
  // holds the lock alone has dealt with (RemoveLeftoverTemporary) or moved
  // into place.
  void WriteWords(const std::array<std::uint64_t, 5>& words) const;
  // Notes the name a temporary file is about to be given.
  void WritePendingTemporary(std::string_view name) const;

 private:
  explicit LockFile(File file) : file_(std::move(file)), info_(file_.Stat()) {}

  File file_;
  FileInfo info_;
};

// A lock file as it is: what it is and its state.
struct LockFileLook {
  FileInfo info;
  LockFileState state;
};
// The lock file at `path`, read without a lock and never made: for a look
// that changes nothing. Nothing when there is none; error 5 when a link or
// anything but a plain file holds its name.
std::optional<LockFileLook> LookAtLockFile(const std::string& path);

// The suffixes of the lock files: the writers' lock, and the editor's claim.
inline constexpr std::string_view kLockSuffix = ".lock";
inline constexpr std::string_view kClaimSuffix = ".editlock";

// The name of the lock file `suffix` names beside the file `path` names.
std::string LockFilePath(const std::string& path, std::string_view suffix);
// True when the last part of `path` has the form of a lock file's name.
bool NamesALockFile(const std::string& path);

}  // namespace doortally
