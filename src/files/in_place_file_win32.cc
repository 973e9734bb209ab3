// The rewrite in place on Windows: the file is cut where the writes ended.
// A folder's ACL may let an account write a file and not make one beside
// it, but that cannot be told without reading ACLs, so the rewrite is never
// chosen here: a replace is tried, and fails with error 5 in such a folder.
#include <windows.h>

#include "files/file_win32.h"
#include "files/in_place_file.h"
#include "files/run_error.h"
#include "files/system_error.h"

namespace doortally {

bool InPlaceFile::OnlyWayFor(const ResolvedPath&) { return false; }

void InPlaceFile::Commit() {
  if (!SetEndOfFile(HandleOf(file_))) RaiseSystemError(FileOp::kWrite, path_);
  file_.Sync();
  committed_info_ = file_.Stat();
  file_.Close();
}

}  // namespace doortally
