// Who may read and write a board file: its permission bits and its POSIX
// access ACL, read from a file about to be replaced and given to the file
// that replaces it. What is given never lets anyone run the new file or act
// with its owner's or group's rights: the execute, set-user-ID, set-group-ID
// and sticky bits are left out, and execute is taken out of every ACL entry
// too. Where the file system has no ACLs, the bits alone are given.
#pragma once

#include <memory>
#include <string>

#include "files/file.h"
#include "files/file_info.h"

namespace doortally {

// The most that a file DoorTally writes ever grants: read and write.
inline constexpr Permissions kMostFileMode = 0666;

class FileAccess {
 public:
  // Permission bits alone.
  explicit FileAccess(Permissions mode) : mode_(mode & kMostFileMode) {}
  // What the existing file at `path` (its links followed) grants; `mode` is
  // its permission bits.
  static FileAccess Of(const std::string& path, Permissions mode);

  Permissions mode() const { return mode_; }
  // Gives that access to the open `file`, which this user owns; errors are
  // reported against `path`.
  void ApplyTo(const File& file, const std::string& path) const;

 private:
  struct AclFree {
    void operator()(void* acl) const;
  };

  Permissions mode_;
  std::unique_ptr<void, AclFree> acl_;  // an acl_t; nothing: no ACLs here
};

}  // namespace doortally
