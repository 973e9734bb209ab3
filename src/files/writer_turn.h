// One writer at a time among those that replace one file: a lock on the lock
// file beside it (lock_file.h), which only the file's writers may open, so
// callers and other runs read the file as freely as ever and a reader holds
// no writer up.
//
// The lock file also keeps what the last writer built from: the version of
// its source that it read, and the file it put in place. A writer that waited
// for its turn learns from it whether its work is done already.
#pragma once

#include <optional>
#include <string>

#include "files/file.h"
#include "files/file_info.h"
#include "files/lock_file.h"

namespace doortally {

class WriterTurn {
 public:
  // Opens (or makes) the lock file beside `target` (links already followed);
  // takes nothing yet.
  explicit WriterTurn(const ResolvedPath& target);
  // The same for a path whose links are still to be followed.
  explicit WriterTurn(const std::string& path) : WriterTurn(FollowLinks(path)) {}

  // Takes the turn if no other writer has it, without waiting.
  bool TryTake();
  // Takes the turn, waiting for it; not had within the lock timeout: error 5.
  void Take();
  // For a writer that came when its source was at `version`: false once the
  // file in place is seen to be built from that version or a later one (the
  // turn then not held); else true with the turn taken. Waits while another
  // writer has the turn, beside the other waiters rather than in line with
  // them, so all that the build in progress serves leave when it ends.
  bool TakeUnlessBuiltFrom(const SourceVersion& version);

  // While the turn is held: what the file under the name is (nothing while
  // there is none), a link as a link.
  const std::optional<FileInfo>& file_info() const { return info_; }
  // While the turn is held: true when the file under the name is the one the
  // last recorded build put there, and that build read `version` of the
  // same source or a later one.
  bool AlreadyBuiltFrom(const SourceVersion& version) const;
  // After the build that read `version` put `built` in place, turn still held.
  void RecordBuild(const SourceVersion& version, const FileInfo& built) const;

  const LockFile& lock_file() const { return lock_; }

 private:
  void NoteTarget();

  std::string target_;
  LockFile lock_;
  std::optional<FileInfo> info_;
};

}  // namespace doortally
