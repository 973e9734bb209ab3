/*
 * Chooses a rewrite in place by the write permission on file and folder, and ends it with the file
 * cut to what was written.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_posix.h"
#include "files/in_place_file.h"
#include "files/run_error.h"
#include "files/system_call.h"
#include "files/system_error.h"

namespace doortally {

bool InPlaceFile::OnlyWayFor(const ResolvedPath& target) {
  if (!target.info || !target.info->IsPlainFile()) return false;
  if (access(DirectoryOf(target.path).c_str(), W_OK) == 0) return false;
  // Only a denied permission counts: a missing folder (ENOENT), say, gives false.
  if (errno != EACCES && errno != EPERM) return false;
  return access(target.path.c_str(), W_OK) == 0;
}

void InPlaceFile::Commit() {
  // 300 bytes written over 500 leave the offset, and so the new length, at 300.
  const off_t end = SystemCall([&] { return lseek(DescriptorOf(file_), 0, SEEK_CUR); });
  if (end < 0) RaiseSystemError(FileOp::kWrite, path_);
  if (SystemCall([&] { return ftruncate(DescriptorOf(file_), end); }) != 0) {
    RaiseSystemError(FileOp::kWrite, path_);
  }
  file_.Sync();
  committed_info_ = file_.Stat();
  file_.Close();
}

}  // namespace doortally
