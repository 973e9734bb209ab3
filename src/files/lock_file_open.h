// How lock_file.cc opens and makes a lock file, one body per platform.
#pragma once

#include <optional>
#include <string>

#include "files/file.h"
#include "files/lock_file.h"

namespace doortally {

// The lock file at `path`, opened for `access` (read, or read and write)
// never through a link, a FIFO or a device waited on; nothing when there is
// none. Error 5 when a link holds its name.
std::optional<File> OpenLockFile(const std::string& path, Access access);

// A new lock file at `path`, its access given before anyone can open it;
// nothing when another run made one meanwhile.
std::optional<File> CreateLockFile(const std::string& path, const LockFileAccess& access);

}  // namespace doortally
