// The POSIX side of File, shared by the file layer's POSIX files: the open of
// a name in a folder held open.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "files/file.h"
#include "files/file_descriptor.h"

namespace doortally {

// The open(2) flags of `access`, O_NOCTTY among them.
int OpenFlagsFor(Access access);

// Opens `name` in the folder open as `folder_fd` (AT_FDCWD: the current
// one) for `access`, with `more_flags` of open(2), known as `path`; nothing
// when it does not exist (a folder opened for writing counts as none). With
// O_NOFOLLOW a link there counts as none too: the caller follows links itself
// (path_walk.h).
std::optional<File> OpenIfExistsAt(int folder_fd, const std::string& name, Access access,
                                   int more_flags, std::string path);

}  // namespace doortally
