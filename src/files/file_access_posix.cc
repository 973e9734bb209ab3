#include <sys/acl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/file_access.h"
#include "files/file_posix.h"
#include "files/run_error.h"
#include "files/system_call.h"
#include "files/system_error.h"

namespace doortally {
namespace {

// The answer of a file system that keeps no ACLs.
bool NoAclsHere(int err) { return err == EOPNOTSUPP || err == ENOTSUP; }

void TakeOutExecute(acl_t acl) {
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_permset_t permissions;
    if (acl_get_permset(entry, &permissions) == 0) {
      acl_delete_perm(permissions, ACL_EXECUTE);
      acl_set_permset(entry, permissions);
    }
  }
}

}  // namespace

void FileAccess::AclFree::operator()(void* acl) const { acl_free(acl); }

FileAccess FileAccess::Of(const std::string& path, Permissions mode) {
  FileAccess access(mode);
  acl_t acl = nullptr;
  if (SystemCall([&] { return (acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS)) ? 0 : -1; }) !=
      0) {
    if (NoAclsHere(errno)) return access;
    RaiseSystemError(FileOp::kSetAccess, path);
  }
  access.acl_.reset(acl);
  // Its mask entry is the group's bits, so taking execute out of every entry
  // leaves the ACL whole and in step with mode_.
  TakeOutExecute(acl);
  return access;
}

void FileAccess::ApplyTo(const File& file, const std::string& path) const {
  const int fd = DescriptorOf(file);
  if (acl_) {
    // The whole ACL, even one with no more entries than the bits have: it
    // sets those bits, and replaces what the new file took from its folder's
    // default ACL, so the file ends as the old one was.
    if (SystemCall([&] { return acl_set_fd(fd, static_cast<acl_t>(acl_.get())); }) == 0) return;
    if (!NoAclsHere(errno)) RaiseSystemError(FileOp::kSetAccess, path);
  }
  if (SystemCall([&] { return fchmod(fd, static_cast<mode_t>(mode_)); }) != 0)
    RaiseSystemError(FileOp::kSetAccess, path);
}

}  // namespace doortally
