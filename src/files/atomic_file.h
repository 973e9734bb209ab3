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

#include <optional>
#include <string>
#include <string_view>

#include "files/file.h"
#include "files/file_access.h"
#include "files/file_info.h"
#include "files/lock_file.h"
#include "files/run_error.h"

namespace doortally {

class AtomicFile {
 public:
  // Starts a replacement of `target`, whose writers all hold the lock of
  // `held` while they replace it (the door list's, or the bulletin's turn),
  // as the caller does now. Symbolic links are followed as FollowLinks does,
  // so the link stays and its target is replaced. An existing target that is
  // not a plain file, or that this user may not write, is error 5; a missing
  // directory is error 3.
  //
  // The temporary file's name is recorded in `held` before the file is given
  // it, so one left by a writer killed with it goes with the next writer; a
  // name taken by anything else (a folder, a FIFO, a link, a file that may not
  // be removed) is passed over for another name of the same pattern.
  AtomicFile(const std::string& target, const LockFile& held);
  // The same for a target whose links are already followed.
  AtomicFile(ResolvedPath target, const LockFile& held);
  // The same, but the new file takes the access, owner and group of the
  // open file `model` instead of the target's: a copy that keeps the
  // original's rights.
  AtomicFile(ResolvedPath target, const LockFile& held, const File& model);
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
  // The new file as Commit put it in place.
  const FileInfo& committed() const { return committed_info_; }

 private:
  struct Owner {
    AccountId uid;
    GroupId gid;
  };

  AtomicFile(ResolvedPath target, const LockFile& held, const File* model);
  // What making the new file does to the target: replaces it, or creates it.
  FileOp WriteOp() const { return access_ ? FileOp::kReplace : FileOp::kCreate; }
  void OpenTemporary();
  void Finish();
  void GiveOwner() const;
  // Gives the temporary file a free name of the pattern, and keeps it in
  // temp_path_: by link() when it has none yet, else by making it there.
  void NameTemporary(Permissions open_mode);
  // Gives the unnamed temporary file the name `path`; false when that name
  // is taken.
  bool LinkTemporary(const std::string& path) const;

  std::string target_;
  const LockFile& held_;
  std::string temp_path_;  // the temporary file's name, once it has one
  File temp_;
  FileInfo committed_info_;
  std::optional<FileAccess> access_;  // nothing: a new file, 0666 less the umask
  std::optional<Owner> owner_;
  bool unnamed_ = false;
  bool committed_ = false;
};

// The temporary name that a replacement of `target` tries first, and takes
// over from whatever file or link holds it.
std::string FixedTemporaryName(const std::string& target);
// True when `name`, a name beside `target`, has the pattern of the
// temporary names that replacements of `target` use.
bool IsTemporaryNameOf(std::string_view name, const std::string& target);

// Removes the temporary file that `state` names beside `target`, left by a
// writer killed with it; `state` is read from the lock file whose lock the
// caller holds alone, and the caller's next WriteWords forgets the name.
void RemoveLeftoverTemporary(const std::string& target, const LockFileState& state);

}  // namespace doortally
