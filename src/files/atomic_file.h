// Replacing a file so that readers and other nodes see either the old one or
// the new one, never half of either: the new contents go into a temporary file
// beside the target, are flushed to disk and moved over the target in one
// rename. Until Commit, the target is untouched; a failure or an unwinding
// exception removes the temporary file.
//
// Where the file system can, the temporary file has no name until its
// contents are complete (O_TMPFILE), so a writer killed while it writes
// leaves nothing behind; it is linked under a name only for the moment
// between the flush and the rename. Elsewhere it is named from the start.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "files/file.h"
#include "files/file_access.h"

namespace doortally {

class AtomicFile {
 public:
  enum class Writers {
    // Every writer that replaces this target holds one lock while it does
    // (the door list's, or the bulletin's turn), so the temporary file has
    // one fixed name, and one found there was left by a writer that is gone:
    // it is removed.
    kOneAtATime,
    // Writers that take no lock, for CommitIfAbsent only: each temporary
    // file that needs a name gets its own.
    kUnlocked,
  };

  // Starts a replacement of `target`. Symbolic links are followed as
  // FollowLinks does, so the link stays and its target is replaced. An
  // existing target that is not a plain file, or that this user may not
  // write, is error 5; a missing directory is error 3.
  explicit AtomicFile(const std::string& target, Writers writers = Writers::kOneAtATime);
  // The same for a target whose links are already followed.
  explicit AtomicFile(ResolvedPath target, Writers writers = Writers::kOneAtATime);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const File& file() const { return temp_; }

  // Flushes, closes and moves the file over the target. The target keeps
  // its read and write permissions (bits and ACL, as FileAccess gives them:
  // never execute, set-ID or sticky), its owner and its group; where this
  // user may not give the owner away, the group is still given, which any
  // member of it may do. A new target gets 0666 less the umask and, made by
  // root, the owner and group of its folder.
  void Commit();
  // The same, but only when no target exists yet; false (and the temporary
  // file gone) when one appeared meanwhile.
  bool CommitIfAbsent();

 private:
  struct Owner {
    uid_t uid;
    gid_t gid;
  };

  void OpenTemporary();
  void Finish();
  void GiveOwner() const;
  // Gives the unnamed temporary file the name `path`; false when that name
  // is taken.
  bool LinkTemporary(const std::string& path) const;

  std::string target_;
  std::string fixed_temp_path_;  // the temporary name of kOneAtATime writers
  std::string temp_path_;        // the temporary file's name, once it has one
  Writers writers_;
  File temp_;
  std::optional<FileAccess> access_;  // nothing: a new file, 0666 less the umask
  std::optional<Owner> owner_;
  bool unnamed_ = false;
  bool committed_ = false;
};

}  // namespace doortally
