// Rewriting a file over itself, for the one case that a replace cannot
// serve: a file this account may write, in a folder it may not (a bulletin
// in a menu folder of the board's). Readers may see the file half written
// while it is rewritten, so the run notes a warning that says so (and how
// to have it replaced whole). Everything else is as for a replace: the
// writers' turn is held, the file is a plain file reached by the rule for
// links, and a file DoorTally writes never keeps an execute, set-ID or
// sticky bit.
#pragma once

#include <string>

#include "files/file.h"
#include "files/file_info.h"
#include "files/lock_file.h"

namespace doortally {

class InPlaceFile {
 public:
  // True when `target` (links followed) is a plain file that this user may
  // write, in a folder that this user may not write.
  static bool OnlyWayFor(const ResolvedPath& target);

  // Opens `target` to be written from its start, while the caller holds the
  // lock of `held`, the turn of the file's writers. Error 5 when the file is
  // no longer the one `target.info` says, when it has other names (hard
  // links: written in place they would change too, as a replace never
  // changes them), or when it has execute, set-ID or sticky bits and another
  // account owns it: those are its owner's to clear, so the file is left as
  // it is. The file's own owner has them cleared, as a replace would.
  //
  // The last build recorded in `held` is forgotten first, so that a rewrite
  // cut short leaves no record that the torn file is a whole build: the next
  // writer builds again.
  InPlaceFile(const ResolvedPath& target, const LockFile& held);

  const File& file() const { return file_; }
  // Cuts the file where the writes ended, flushes it to disk and closes it.
  void Commit();
  // The file as Commit left it.
  const FileInfo& committed() const { return committed_info_; }

 private:
  std::string path_;
  File file_;
  FileInfo committed_info_;
};

}  // namespace doortally
