// The file layer's own FileInfo made from what stat(2) says: for the POSIX
// files of the layer only.
#pragma once

#include <sys/stat.h>

#include "files/file_info.h"

namespace doortally {

inline FileInfo FileInfoOf(const struct stat& info) {
  FileKind kind = FileKind::kOther;
  if (S_ISREG(info.st_mode)) kind = FileKind::kPlain;
  if (S_ISDIR(info.st_mode)) kind = FileKind::kFolder;
  if (S_ISLNK(info.st_mode)) kind = FileKind::kLink;
  return FileInfo{
      kind,
      {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
      static_cast<std::uint64_t>(info.st_size),
      static_cast<std::uint64_t>(info.st_nlink),
      static_cast<AccountId>(info.st_uid),
      static_cast<GroupId>(info.st_gid),
      static_cast<Permissions>(info.st_mode & 07777)};
}

}  // namespace doortally
