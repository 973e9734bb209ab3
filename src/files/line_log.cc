/*
 * Builds the bytes of an append, ending a torn last line first, and drops old lines by copying the
 * kept tail into a replacement committed under the lock.
 */
#include "files/line_log.h"

#include <optional>

#include "files/atomic_file.h"
#include "files/copy_tail.h"
#include "files/file.h"
#include "files/line_append.h"
#include "files/lock_file.h"
#include "files/run_error.h"

namespace doortally {

std::string BytesToAppend(const std::string& path, const File& file, const FileInfo& info,
                          std::string_view line) {
  if (info.links != 1) {
    RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path,
                 "it has other names (hard links), which an append would change too",
                 "give it a name of its own: copy it and move the copy over it");
  }
  std::string bytes;
  // Stays a line end when the file is empty or the read yields nothing, so none is added; after a
  // torn "abc" one goes out first.
  char last = '\n';
  if (info.size > 0 && file.ReadAt(info.size - 1, &last, 1) == 1 && last != '\n') {
    bytes.push_back('\n');
  }
  bytes.append(line);
  return bytes;
}

void DropOldLines(const std::string& path, const FirstKeptLine& first_kept) {
  const ResolvedPath target = FollowLinks(path);
  if (!target.info) return;
  // Opened after the walk, so its identity is compared next: a file swapped in between is left
  // alone.
  std::optional<File> file = OpenPlainFile(target.path, Access::kRead);
  // Anything else in its place is refused by the append.
  if (!file || !SameFile(file->Stat(), *target.info)) return;
  const std::optional<std::uint64_t> kept = first_kept(*file);
  if (!kept) return;
  const LockFile lock = LockFile::Beside(target, kLockSuffix);
  lock.Lock(LockMode::kExclusive);  // had at once: its writers hold the caller's lock
  AtomicFile replacement(target, lock);
  // Kept from 400 of 1000 bytes, the replacement holds the last 600.
  CopyTail(*file, *kept, replacement.file(), 0);
  replacement.Commit();
}

}  // namespace doortally
