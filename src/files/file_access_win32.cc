// Who may read and write a board file, on Windows: the permission bits stand
// for the read-only attribute alone (the owner's write bit). The ACL is the
// folder's: a replacement is made in the target's folder and inherits it,
// which is what a board's folders on Windows are set up with; an ACL set on
// the one file by hand is not carried over.
#include <windows.h>

#include "files/file_access.h"
#include "files/file_win32.h"
#include "files/run_error.h"
#include "files/system_error.h"

namespace doortally {

// acl_ is never set on Windows.
void FileAccess::AclFree::operator()(void*) const {}

FileAccess FileAccess::Of(const std::string&, Permissions mode) { return FileAccess(mode); }

void FileAccess::ApplyTo(const File& file, const std::string& path) const {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(HandleOf(file), FileBasicInfo, &basic, sizeof basic)) {
    RaiseSystemError(FileOp::kSetAccess, path);
  }
  const bool read_only = (mode_ & 0200) == 0;
  if (read_only == ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0)) return;
  basic.FileAttributes ^= FILE_ATTRIBUTE_READONLY;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(HandleOf(file), FileBasicInfo, &basic, sizeof basic)) {
    RaiseSystemError(FileOp::kSetAccess, path);
  }
}

}  // namespace doortally
